/*
 * Strict checks on header text, reporting bad input through the return value.
 */
#include "bridge/wire_text.h"

#include <charconv>

namespace quillmar {

bool is_visible_ascii(std::string_view value) {
  for (unsigned char c : value) {
    if (c != 9 && (c < 32 || c > 126)) return false;
  }
  return true;
}

std::optional<uint32_t> parse_decimal_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Requiring a digit here refuses "++5" and "+-5"; from_chars then reports 4294967296 as out of
  // range, and the end test refuses "12a".
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace quillmar
