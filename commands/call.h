// One command call as the core sees it, what a command answers, and the one-shot responder.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/http.h"
#include "support/json_reader.h"
#include "support/url.h"

namespace quillmar {

using platform::Bytes;
using platform::Headers;

// The command by which a page fetches a parked channel message; no access rule guards it.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__SHELL_CHANNEL__|fetch";

// A call's arguments: a JSON value, or raw bytes.
using CallBody = std::variant<nlohmann::json, Bytes>;

struct InvokeRequest {
  std::string cmd;
  uint32_t callback = 0;
  uint32_t error = 0;
  Url url;
  CallBody body;
  Headers headers;
  std::string invoke_key;
};

// What a command hands back: success with JSON text or bytes, or failure with a JSON value.
struct CallOutcome {
  enum class Kind { Json, Bytes, Failure };
  Kind kind = Kind::Json;
  std::string json;  // JSON text, for Json and Failure
  Bytes bytes;

  static CallOutcome ok_json(std::string json_text) {
    return {Kind::Json, std::move(json_text), {}};
  }
  static CallOutcome ok_bytes(Bytes b) { return {Kind::Bytes, {}, std::move(b)}; }
  static CallOutcome failure(const nlohmann::json& value) {
    // Texts from the page (a command name, an argument) may hold invalid UTF-8: replaced, never
    // thrown from the answer.
    return {Kind::Failure, write_json(value), {}};
  }
  static CallOutcome failure_text(std::string_view message) {
    return failure(nlohmann::json(message));
  }
};

// Answers one call exactly once, from any thread. Move-only; the answer function must itself be
// safe to call from any thread (the transport hands the answer to the main thread).
class Responder {
 public:
  using Deliver = std::function<void(CallOutcome)>;

  Responder() = default;
  explicit Responder(Deliver deliver) : deliver_(std::move(deliver)) {}
  Responder(Responder&& other) noexcept : deliver_(std::exchange(other.deliver_, nullptr)) {}
  Responder& operator=(Responder&& other) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  // A responder destroyed unanswered is a bug: it answers with an internal error and counts it.
  ~Responder();

  void resolve(CallOutcome outcome);
  void ok(const nlohmann::json& value) { resolve(CallOutcome::ok_json(write_json(value))); }
  void ok_bytes(Bytes bytes) { resolve(CallOutcome::ok_bytes(std::move(bytes))); }
  void fail(std::string_view message) { resolve(CallOutcome::failure_text(message)); }
  bool pending() const { return static_cast<bool>(deliver_); }

  // How many responders were destroyed unanswered in this process (tests assert it stays 0).
  static uint64_t dropped_count();

 private:
  Deliver deliver_;
};

}  // namespace quillmar
