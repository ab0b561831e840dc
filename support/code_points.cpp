/*
 * Converts between UTF-8 bytes and char32_t values, and classifies characters through ICU. Bytes
 * outside a valid sequence survive the trip: decoding moves them above the Unicode range,
 * append_utf8 moves them back, and is_alphanumeric refuses them.
 */
#include "support/code_points.h"

#include <cstddef>
#include <cstdint>

#include <unicode/uchar.h>

#include "support/utf8.h"

namespace quillmar {

std::vector<char32_t> decode_utf8_lenient(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    const std::size_t len = utf8_sequence_length(text, i);
    // Only one byte is consumed, so decoding resumes at the very next one: 0xFF before "a" gives
    // 0x1100FF, then "a".
    if (len == 0) {
      out.push_back(kRawByteBase + lead);
      ++i;
      continue;
    }
    // A valid sequence: the lead byte's payload bits, then six bits per continuation byte.
    static constexpr uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // The mask is chosen by sequence length. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29
    // gives 0xE9, "é".
    char32_t cp = lead & kLeadMask[len];
    for (std::size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  // Tested first, or a raw byte would fall through to the four-byte form. The cast keeps eight
  // bits, so values above kRawByteBase + 0xFF do not round-trip.
  if (c >= kRawByteBase) {
    out.push_back(static_cast<char>(c - kRawByteBase));
  } else if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool is_alphanumeric(char32_t c) {
  if (c >= kRawByteBase) return false;
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  switch (u_charType(cp)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

}  // namespace quillmar
