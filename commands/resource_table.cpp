/*
 * Keeps shared objects in a map under random 32-bit ids: add() hands out the number by which get()
 * finds the object and take() gives it up. One mutex guards the map.
 */
#include "commands/resource_table.h"

#include <array>
#include <cstring>

#include <fmt/format.h>

namespace quillmar {

std::string invalid_resource(uint32_t rid) {
  return fmt::format("The resource id {} is invalid.", rid);
}

ResourceTable::~ResourceTable() {
  clear();
}

Result<uint32_t> ResourceTable::add(std::shared_ptr<Resource> object, platform::Platform& random) {
  for (;;) {
    std::array<uint8_t, 4> bytes{};
    if (auto drawn = random.random_bytes(bytes); !drawn) {
      return make_error("runtime error: failed to draw a resource id: " + drawn.message());
    }
    uint32_t rid = 0;
    std::memcpy(&rid, bytes.data(), sizeof rid);
    std::lock_guard lock(mutex_);
    // When the id is taken, try_emplace changes nothing and the loop draws again. `object` is
    // copied, not moved, so it is still there for that next round.
    if (entries_.try_emplace(rid, object).second) return rid;
  }
}

std::shared_ptr<Resource> ResourceTable::get(uint32_t rid) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(rid);
  return it == entries_.end() ? nullptr : it->second;
}

std::shared_ptr<Resource> ResourceTable::take(uint32_t rid) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(rid);
  if (it == entries_.end()) return nullptr;
  auto object = std::move(it->second);
  entries_.erase(it);
  return object;
}

void ResourceTable::clear() {
  // Declared outside the locked block, so the swapped-out objects are released after the mutex is
  // free: a destructor that uses this table does not deadlock.
  std::unordered_map<uint32_t, std::shared_ptr<Resource>> entries;
  {
    std::lock_guard lock(mutex_);
    entries.swap(entries_);
  }
}

size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace quillmar
