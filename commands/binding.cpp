/*
 * Looks up the JSON values that typed binding asks for and records the first error instead of
 * throwing. Once an error is set, later look-ups return null at once, so callers may bind all
 * parameters and check ok() a single time at the end.
 */
#include "commands/binding.h"

#include <fmt/format.h>

namespace quillmar {

Result<std::string> ArgType<std::string>::from_json(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return invalid_type(value, expected);
}

Result<bool> ArgType<bool>::from_json(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  return invalid_type(value, expected);
}

const Json* Args::find(std::string_view key, bool required) {
  if (error_) return nullptr;
  if (std::holds_alternative<Bytes>(*body_)) {
    fail_with(key, fmt::format("command {} expected a value for key {} but the IPC call used a "
                               "bytes payload",
                               command_, key));
    return nullptr;
  }
  const Json& body = std::get<Json>(*body_);
  // A body that is not an object counts as having no keys: a required key is reported missing, an
  // optional one is simply absent.
  if (body.is_object()) {
    if (auto it = body.find(key); it != body.end()) return &*it;
  }
  if (required) fail_with(key, fmt::format("command {} missing required key {}", command_, key));
  return nullptr;
}

void Args::fail_with(std::string_view key, std::string_view detail) {
  if (error_) return;
  error_ = fmt::format("invalid args `{}` for command `{}`: {}", key, command_, detail);
}

bool Args::fail(Invocation& call) const {
  call.responder.fail(error_ ? *error_ : std::string("invalid args"));
  return true;
}

Fields::Fields(const Json& value, std::string_view expected) : value_(value), expected_(expected) {
  if (!value.is_object() && !value.is_array()) error_ = invalid_type(value, expected_);
}

const Json* Fields::next(std::string_view key, bool required) {
  if (error_) return nullptr;
  // An array is read by call order and `key` is ignored: with [800, 600], asking for width and
  // then height yields 800 and 600. Changing the order of a caller's reads therefore changes the
  // result.
  if (value_.is_array()) {
    if (position_ < value_.size()) return &value_[position_++];
    if (required) {
      error_ = make_error(fmt::format("invalid length {}, expected {}", value_.size(), expected_));
    }
    return nullptr;
  }
  if (auto it = value_.find(key); it != value_.end()) return &*it;
  if (required) error_ = make_error(fmt::format("missing field `{}`", key));
  return nullptr;
}

}  // namespace quillmar
