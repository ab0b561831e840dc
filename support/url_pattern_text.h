// Text helpers for URL patterns: patterns are defined over code points, while the rest of the
// program holds UTF-8. Invalid UTF-8 becomes U+FFFD, as it would in a page's string.
#pragma once

#include <string>
#include <string_view>

namespace quillmar::url_pattern {

// Decodes UTF-8; each maximal invalid subpart (and any encoded surrogate) becomes U+FFFD.
std::u32string decode_utf8(std::string_view input);
void append_utf8(std::string& out, char32_t code_point);
std::string encode_utf8(std::u32string_view input);

// Whether a code point may start (first) or continue a group name: identifier characters, "$"
// and "_", plus ZWNJ and ZWJ after the first.
bool is_valid_name_code_point(char32_t code_point, bool first);

}  // namespace quillmar::url_pattern
