/*
 * Keeps parked bodies in one map under a mutex, each tagged with its owner: parking hands out the
 * id, taking gives a body up once, and discarding clears an owner's leftovers.
 */
#include "bridge/channel_data_queue.h"

namespace quillmar {

uint32_t ChannelDataQueue::park(std::string owner, MessageBody body) {
  uint32_t id = next_id_.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(id, Entry{std::move(owner), std::move(body)});
  return id;
}

std::optional<MessageBody> ChannelDataQueue::take(uint32_t id, std::string_view owner) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  // An unknown id and a foreign owner get the same empty answer, and a foreign request leaves the
  // entry for its owner.
  if (it == entries_.end() || it->second.owner != owner) return std::nullopt;
  MessageBody body = std::move(it->second.body);
  entries_.erase(it);
  return body;
}

void ChannelDataQueue::discard(std::string_view owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const auto& item) { return item.second.owner == owner; });
}

size_t ChannelDataQueue::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace quillmar
