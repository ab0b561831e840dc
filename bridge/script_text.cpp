/*
 * Builds script text around JSON, sizing each string up front so that appending seldom
 * reallocates.
 */
#include "bridge/script_text.h"

#include <algorithm>

namespace quillmar {

// For `{"a":"it's"}`, 12 characters with one quote to escape, this gives 12 + 1 + 2 = 15.
size_t quoted_length(std::string_view json) {
  auto escaped =
      std::count_if(json.begin(), json.end(), [](char c) { return c == '\\' || c == '\''; });
  return json.size() + static_cast<size_t>(escaped) + 2;
}

void append_json_parse_expression(std::string& out, std::string_view json) {
  out += "JSON.parse('";
  for (char c : json) {
    // Unescaped, a quote would end the literal and the script would consume backslashes meant for
    // JSON.parse.
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  out += "')";
}

std::string json_parse_expression(std::string_view json) {
  std::string out;
  out.reserve(quoted_length(json) + 12);
  append_json_parse_expression(out, json);
  return out;
}

std::string run_callback_prefix(uint32_t id, size_t value_size_hint) {
  std::string out;
  out.reserve(value_size_hint + 64);
  out += "window.__SHELL_INTERNALS__.runCallback(";
  out += std::to_string(id);
  out += ", ";
  return out;
}

}  // namespace quillmar
