// Small pieces of script text that carry data into a page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar {

// Appends `JSON.parse('…')` with `json` inside the quotes, every backslash and single quote
// escaped: a page engine reads JSON text faster than the same value written as a literal.
void append_json_parse_expression(std::string& out, std::string_view json);
std::string json_parse_expression(std::string_view json);

// The length of the quoted argument `'…'` that json_parse_expression writes.
size_t quoted_length(std::string_view json);

// "window.__SHELL_INTERNALS__.runCallback(ID, " : the caller appends the value and ")".
std::string run_callback_prefix(uint32_t id, size_t value_size_hint = 0);

}  // namespace quillmar
