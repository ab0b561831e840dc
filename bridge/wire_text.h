// Tests for the texts that arrive in request headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmar {

// Every byte is a tab or printable ASCII: a header value that can be read as text.
bool is_visible_ascii(std::string_view value);

// Decimal 0..4294967295; one leading "+" is accepted, nothing else.
std::optional<uint32_t> parse_decimal_u32(std::string_view text);

}  // namespace quillmar
