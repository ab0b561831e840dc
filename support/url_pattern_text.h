// Text helpers for URL patterns: patterns are defined over code points, while the rest of the
// program holds UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quillmar::url_pattern {

// Callers pass valid UTF-8 (the pattern API repairs its input first); a stray byte would
// decode to a raw-byte value outside Unicode, as code_points.h describes.
std::u32string decode_utf8(std::string_view input);
std::string encode_utf8(std::u32string_view input);

// Whether a code point may start (first) or continue a group name: identifier characters, "$"
// and "_", plus ZWNJ and ZWJ after the first.
bool is_valid_name_code_point(char32_t code_point, bool first);

}  // namespace quillmar::url_pattern
