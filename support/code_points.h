// UTF-8 to code points and back, for parsers that work on characters rather than bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// A byte that is not part of a valid UTF-8 sequence decodes to kRawByteBase + byte: outside
// Unicode, so it equals only the same raw byte and falls in no character class.
inline constexpr char32_t kRawByteBase = 0x110000;

// Decodes UTF-8 without failing: each byte of an invalid sequence becomes a raw-byte value.
std::vector<char32_t> decode_utf8_lenient(std::string_view text);

// Appends `c` as UTF-8; a raw-byte value is appended as that byte.
void append_utf8(std::string& out, char32_t c);

// A Unicode letter or number: the Alphabetic property, or a decimal digit, letter number or
// other number. Raw-byte values are neither.
bool is_alphanumeric(char32_t c);

}  // namespace quillmar
