/*
 * Keeps message bodies in a map under random ids, from park until take or discard removes them.
 * One mutex guards both the map and the drawing of ids. Since take moves the body out and erases
 * its entry, a second fetch of the same id finds nothing.
 */
#include "commands/channel_data_queue.h"

#include "platform/os_random.h"

namespace quillmar {

namespace {

Result<uint32_t> os_random_id() {
  uint32_t id = 0;
  auto drawn = platform::os_random_bytes({reinterpret_cast<uint8_t*>(&id), sizeof id});
  if (!drawn) return drawn.error();
  return id;
}

}  // namespace

ChannelDataQueue::ChannelDataQueue() : ids_(os_random_id) {}

Result<uint32_t> ChannelDataQueue::park(std::string owner, std::string document, MessageBody body) {
  std::lock_guard lock(mutex_);
  // The loop has no limit and holds the lock, so an id source must sooner or later give an unused
  // id.
  for (;;) {
    auto id = ids_();
    if (!id) return make_error("failed to draw a channel data id: " + id.message());
    if (entries_.contains(*id)) continue;
    entries_.emplace(*id, Entry{std::move(owner), std::move(document), std::move(body)});
    return *id;
  }
}

std::optional<MessageBody> ChannelDataQueue::take(uint32_t id, std::string_view owner,
                                                  std::string_view document) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  // A wrong owner or document gets the same empty answer as an unknown id, and the entry stays for
  // its rightful page.
  if (it == entries_.end() || it->second.owner != owner) return std::nullopt;
  if (!it->second.document.empty() && it->second.document != document) return std::nullopt;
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
