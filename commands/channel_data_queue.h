// Channel messages too large to travel inside a script wait here until their page fetches them
// with `plugin:__SHELL_CHANNEL__|fetch`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "platform/http.h"
#include "support/result.h"

namespace quillmar {

// JSON text, as a command produced it.
struct JsonText {
  std::string text;
};
// One message of a channel: JSON text, or bytes that travel as they are.
using MessageBody = std::variant<JsonText, platform::Bytes>;

// Each body belongs to the web view and the document it was sent to: only that document may
// fetch it, and it is dropped when the document goes (Application calls discard when the web
// view commits a new document, its content process ends or its window is destroyed) or when the
// script that would fetch it could not run. Without this, bodies a page never fetched would stay
// for the life of the process. Safe from any thread.
//
// Data ids are random and redrawn while taken, so that no page can guess the id of a body it was
// not told about.
class ChannelDataQueue {
 public:
  // Where data ids come from: the operating system's random source, unless a test says otherwise.
  using IdSource = std::function<Result<uint32_t>()>;
  ChannelDataQueue();
  explicit ChannelDataQueue(IdSource ids) : ids_(std::move(ids)) {}

  // Stores `body`, sent to web view `owner` for its document `document` (empty: any), under a
  // fresh data id and answers that id; fails only when no random number can be drawn.
  Result<uint32_t> park(std::string owner, std::string document, MessageBody body);
  // Removes and answers the body under `id` if it was parked for web view `owner` and for
  // `document` (or for any document).
  std::optional<MessageBody> take(uint32_t id, std::string_view owner, std::string_view document);
  // Drops every body parked for `owner`.
  void discard(std::string_view owner);
  size_t size() const;

 private:
  struct Entry {
    std::string owner;
    std::string document;
    MessageBody body;
  };
  IdSource ids_;
  mutable std::mutex mutex_;
  std::unordered_map<uint32_t, Entry> entries_;
};

}  // namespace quillmar
