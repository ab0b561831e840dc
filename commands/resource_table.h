// Native objects created at a page's request (images, menus), kept under random 32-bit ids.
// Every web view, every window and the application own one table each; an object lives while
// a table entry or another object (a menu holding an item) holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/platform.h"
#include "support/result.h"

namespace quillmar {

// A kept object. Subclasses say what they are; look-ups check it.
class Resource {
 public:
  virtual ~Resource() = default;
};

// "The resource id {rid} is invalid.": no table consulted holds the id, or the object under it
// is of another kind than the operation needs.
std::string invalid_resource(uint32_t rid);

// One table. Safe from any thread: its lock is held only while an entry is added, looked up
// or removed, never while an object is made or released.
class ResourceTable {
 public:
  ResourceTable() = default;
  ResourceTable(const ResourceTable&) = delete;
  ResourceTable& operator=(const ResourceTable&) = delete;
  ~ResourceTable();

  // Keeps `object` under an id drawn from the system's random source, drawn again while the
  // id is taken. Fails only when the random source does.
  Result<uint32_t> add(std::shared_ptr<Resource> object, platform::Platform& random);
  std::shared_ptr<Resource> get(uint32_t rid) const;
  // The object under `rid` if it is a T.
  template <class T>
  std::shared_ptr<T> get_as(uint32_t rid) const {
    return std::dynamic_pointer_cast<T>(get(rid));
  }
  // Removes the entry and hands its object over (null when there is none); the caller's
  // handle may be the last.
  std::shared_ptr<Resource> take(uint32_t rid);
  // Removes every entry, releasing the objects outside the lock.
  void clear();
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<uint32_t, std::shared_ptr<Resource>> entries_;
};

}  // namespace quillmar
