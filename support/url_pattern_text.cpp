/*
 * Converts between UTF-8 and code points, and decides which code points may form a group name.
 */
#include "support/url_pattern_text.h"

#include <unicode/uchar.h>

#include "support/code_points.h"

namespace quillmar::url_pattern {

std::u32string decode_utf8(std::string_view input) {
  const std::vector<char32_t> code_points = decode_utf8_lenient(input);
  return std::u32string(code_points.begin(), code_points.end());
}

std::string encode_utf8(std::u32string_view input) {
  std::string out;
  out.reserve(input.size());
  for (char32_t c : input) append_utf8(out, c);
  return out;
}

bool is_valid_name_code_point(char32_t cp, bool first) {
  if (cp == U'$' || cp == U'_') return true;
  // ASCII is settled without ICU; digits are accepted only after the first position.
  if (cp < 0x80) {
    const bool letter = (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z');
    return first ? letter : letter || (cp >= U'0' && cp <= U'9');
  }
  // Values beyond Unicode, such as those a stray byte decodes to, are refused before ICU sees
  // them.
  if (cp > 0x10FFFF) return false;
  const auto c = static_cast<UChar32>(cp);
  if (first) return u_hasBinaryProperty(c, UCHAR_ID_START);
  return cp == 0x200C || cp == 0x200D || u_hasBinaryProperty(c, UCHAR_ID_CONTINUE);
}

}  // namespace quillmar::url_pattern
