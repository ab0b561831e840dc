// The resource tables a call reaches: the calling web view's for look-ups and new objects;
// closing searches the web view's, the window's and then the application's.
#pragma once

#include <cstdint>
#include <memory>

#include "commands/command.h"
#include "commands/resource_table.h"
#include "support/result.h"

namespace quillmar {

// The calling web view's table (keeping its window alive); null once the window is gone.
std::shared_ptr<ResourceTable> caller_resources(const Invocation& call);

// The object under `rid` in the calling web view's table if it is a T.
template <class T>
std::shared_ptr<T> find_resource(const Invocation& call, uint32_t rid) {
  auto table = caller_resources(call);
  return table ? table->get_as<T>(rid) : nullptr;
}

// Keeps `object` in the calling web view's table and answers its id.
Result<uint32_t> add_resource(const Invocation& call, std::shared_ptr<Resource> object);

}  // namespace quillmar
