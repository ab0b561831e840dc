// The script by which the core answers a page callback with a JSON value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar {

// Larger objects and arrays are written as `JSON.parse('…')`, which engines read faster than a
// literal of the same size.
inline constexpr size_t kPlainJsonLimit = 10240;
// A quoted argument this long or longer would exceed what engines accept as one string literal
// (2^30 - 2 characters); the value is then written as a literal after all.
inline constexpr size_t kMaxQuotedLength = (size_t{1} << 30) - 2;

// `window.__SHELL_INTERNALS__.runCallback(id, VALUE)` for the JSON text `json`.
std::string callback_script(uint32_t id, std::string_view json,
                            size_t max_quoted_length = kMaxQuotedLength);

}  // namespace quillmar
