// Reads JSON text that came from a page: errors are values, and nesting is bounded so that a
// hostile document cannot exhaust the stack of the code that later walks or prints the value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace quillmar {

// Deeper arrays and objects are refused: printing, copying and comparing a value recurse once
// per level.
inline constexpr size_t kMaxJsonDepth = 128;

// Parses `text` as one JSON value. The error is the reader's own message without its internal
// code, e.g. "parse error at line 1, column 2: syntax error while parsing value - ...".
Result<nlohmann::json> read_json(std::string_view text);

// Serialises `value` compactly; invalid UTF-8 in strings becomes U+FFFD instead of throwing.
std::string write_json(const nlohmann::json& value);

// How a value is named in a type mismatch: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_json(const nlohmann::json& value);
// "invalid type: {found}, expected {expected}": the value has the wrong JSON type.
Error invalid_type(const nlohmann::json& found, std::string_view expected);
// "invalid value: {found}, expected {expected}": the right type, but out of range.
Error invalid_value(const nlohmann::json& found, std::string_view expected);

}  // namespace quillmar
