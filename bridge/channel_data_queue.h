// Channel messages too large to travel inside a script wait here until their page fetches them
// with `plugin:__SHELL_CHANNEL__|fetch`.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "platform/http.h"

namespace quillmar {

// JSON text, as a command produced it.
struct JsonText {
  std::string text;
};
// One message of a channel: JSON text, or bytes that travel as they are.
using MessageBody = std::variant<JsonText, platform::Bytes>;

// Each body belongs to the web view it was sent to: only that web view may fetch it, and it is
// dropped when the web view goes away (Application calls discard when the window is destroyed,
// and should when the web view loads a new document) or when the script that would fetch it
// could not run. Without this, bodies a page never fetched would stay for the life of the
// process. Safe from any thread.
class ChannelDataQueue {
 public:
  // Stores `body` under the next data id and answers that id.
  uint32_t park(std::string owner, MessageBody body);
  // Removes and answers the body under `id` if `owner` parked it.
  std::optional<MessageBody> take(uint32_t id, std::string_view owner);
  // Drops every body parked for `owner`.
  void discard(std::string_view owner);
  size_t size() const;

 private:
  struct Entry {
    std::string owner;
    MessageBody body;
  };
  std::atomic<uint32_t> next_id_{0};
  mutable std::mutex mutex_;
  std::unordered_map<uint32_t, Entry> entries_;
};

}  // namespace quillmar
