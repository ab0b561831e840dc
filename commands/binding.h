// Argument binding, the same for every command: each parameter has a fixed key, matched exactly
// against the top-level keys of a JSON object body; keys nobody asks for are ignored.
//
//   Args args(call);
//   auto name = args.required<std::string>("name");      // a missing key fails the call
//   auto label = args.optional<std::string>("label");    // absent or null: std::nullopt
//   auto size = args.required<Size>("size", parse_size);  // Result<Size> parse_size(const json&)
//   if (!args.ok()) return args.fail(call);              // answers the error; the call is handled
//
// A type becomes bindable by specialising ArgType<T> (see the built-in ones below) or, for one
// parameter, by passing a from-JSON function. Objects inside an argument are read with Fields,
// which offers the same typed access.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/command.h"
#include "support/json_reader.h"
#include "support/result.h"

namespace quillmar {

using Json = nlohmann::json;

// Error details name the value found with describe_json, through invalid_type and
// invalid_value (support/json_reader.h).

// How a type binds from JSON. Specialise with `expected` (what the type accepts, for error
// texts) and `static Result<T> from_json(const Json&)`.
template <class T>
struct ArgType;

template <>
struct ArgType<std::string> {
  static constexpr std::string_view expected = "a borrowed string";
  static Result<std::string> from_json(const Json& value);
};

template <>
struct ArgType<bool> {
  static constexpr std::string_view expected = "a boolean";
  static Result<bool> from_json(const Json& value);
};

namespace binding_detail {
template <class T>
constexpr std::string_view integer_name() {
  constexpr bool s = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1:
      return s ? "i8" : "u8";
    case 2:
      return s ? "i16" : "u16";
    case 4:
      return s ? "i32" : "u32";
    default:
      return s ? "i64" : "u64";
  }
}
}  // namespace binding_detail

template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) struct ArgType<T> {
  static constexpr std::string_view expected = binding_detail::integer_name<T>();
  static Result<T> from_json(const Json& value) {
    using Limits = std::numeric_limits<T>;
    if (value.is_number_unsigned()) {
      const auto v = value.get<uint64_t>();
      if (v <= static_cast<uint64_t>(Limits::max())) return static_cast<T>(v);
      return invalid_value(value, expected);
    }
    if (value.is_number_integer()) {
      const auto v = value.get<int64_t>();
      if (std::in_range<T>(v)) return static_cast<T>(v);
      return invalid_value(value, expected);
    }
    return invalid_type(value, expected);
  }
};

template <std::floating_point T>
struct ArgType<T> {
  static constexpr std::string_view expected = sizeof(T) == 4 ? "f32" : "f64";
  static Result<T> from_json(const Json& value) {
    if (value.is_number()) return static_cast<T>(value.get<double>());
    return invalid_type(value, expected);
  }
};

// Any JSON value, for commands that pass a value through.
template <>
struct ArgType<Json> {
  static constexpr std::string_view expected = "any value";
  static Result<Json> from_json(const Json& value) { return value; }
};

template <class T>
struct ArgType<std::vector<T>> {
  static constexpr std::string_view expected = "a sequence";
  static Result<std::vector<T>> from_json(const Json& value) {
    if (!value.is_array()) return invalid_type(value, expected);
    std::vector<T> items;
    items.reserve(value.size());
    for (const Json& item : value) {
      auto bound = ArgType<T>::from_json(item);
      if (!bound) return bound.error();
      items.push_back(std::move(*bound));
    }
    return items;
  }
};

namespace binding_detail {
template <class R>
struct ResultValue;
template <class T>
struct ResultValue<Result<T>> {
  using type = T;
};
template <class Fn>
using parsed_t = typename ResultValue<std::invoke_result_t<Fn, const Json&>>::type;
}  // namespace binding_detail

// The arguments of one call. The first failing parameter decides the error; later ones are
// not bound. The call's body and command name must outlive this object.
class Args {
 public:
  explicit Args(const Invocation& call) : Args(call.command, call.body) {}
  Args(std::string_view command, const CallBody& body) : command_(command), body_(&body) {}
  // The body is referred to, not copied: a temporary would be gone before binding.
  Args(std::string_view command, const CallBody&& body) = delete;
  explicit Args(const Invocation&& call) = delete;

  template <class T>
  T required(std::string_view key) {
    return required(key, &ArgType<T>::from_json);
  }
  template <class T>
  std::optional<T> optional(std::string_view key) {
    return optional(key, &ArgType<T>::from_json);
  }

  // With a from-JSON function: Result<T>(const Json&), whose error text is the detail.
  template <class Fn>
  binding_detail::parsed_t<Fn> required(std::string_view key, Fn&& parse) {
    const Json* value = find(key, true);
    if (!value) return {};
    return take(key, parse(*value));
  }
  template <class Fn>
  std::optional<binding_detail::parsed_t<Fn>> optional(std::string_view key, Fn&& parse) {
    const Json* value = find(key, false);
    if (!value || value->is_null()) return std::nullopt;
    auto bound = parse(*value);
    if (!bound) {
      fail_with(key, bound.message());
      return std::nullopt;
    }
    return std::move(*bound);
  }

  bool ok() const { return !error_; }
  // "invalid args `{key}` for command `{command}`: {detail}"
  const std::string& error() const { return *error_; }
  // Answers the binding error; returns true, as the call counts as handled.
  bool fail(Invocation& call) const;

 private:
  // The value under `key`, or null after recording why there is none to bind (for an
  // optional key that is merely absent, null and no error).
  const Json* find(std::string_view key, bool required);
  template <class T>
  T take(std::string_view key, Result<T> bound) {
    if (bound) return std::move(*bound);
    fail_with(key, bound.message());
    return T{};
  }
  void fail_with(std::string_view key, std::string_view detail);

  std::string_view command_;
  const CallBody* body_;
  std::optional<std::string> error_;
};

// The fields of an object inside an argument (or of a sequence, read in field order). Error
// texts name the field: "missing field `width`", or the field's own type detail.
//
//   Result<PhysicalSize> parse(const Json& v) {
//     Fields f(v, "struct PhysicalSize");
//     auto width = f.required<uint32_t>("width");
//     auto height = f.required<uint32_t>("height");
//     if (!f.ok()) return f.error();
//     return PhysicalSize{width, height};
//   }
class Fields {
 public:
  Fields(const Json& value, std::string_view expected);
  Fields(const Json&& value, std::string_view expected) = delete;  // referred to, not copied

  template <class T>
  T required(std::string_view key) {
    const Json* value = next(key, true);
    if (!value) return T{};
    auto bound = ArgType<T>::from_json(*value);
    if (bound) return std::move(*bound);
    error_ = bound.error();
    return T{};
  }
  template <class T>
  std::optional<T> optional(std::string_view key) {
    const Json* value = next(key, false);
    if (!value || value->is_null()) return std::nullopt;
    auto bound = ArgType<T>::from_json(*value);
    if (bound) return std::move(*bound);
    error_ = bound.error();
    return std::nullopt;
  }

  bool ok() const { return !error_; }
  const Error& error() const { return *error_; }

 private:
  const Json* next(std::string_view key, bool required);

  const Json& value_;
  std::string expected_;  // a copy: callers often pass a temporary text
  size_t position_ = 0;   // next element, when reading a sequence
  std::optional<Error> error_;
};

}  // namespace quillmar
