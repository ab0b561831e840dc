/*
 * Checks, measures and repairs UTF-8, with valid_sequence_at deciding for all three what counts as
 * one well-formed sequence. Repair puts one U+FFFD in place of each invalid piece and copies the
 * rest unchanged.
 */
#include "support/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillmar {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence starting at `i`, or 0 with `consumed` set to the length of the
// maximal invalid subpart (at least 1), following the decoder every browser uses.
size_t valid_sequence_at(std::string_view s, size_t i, size_t& consumed) {
  // Requires i to be inside the string; there is no check here.
  const auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) return 1;
  size_t needed = 0;
  uint8_t lower = 0x80;
  uint8_t upper = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    needed = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    needed = 2;
    // The narrowed bounds apply to the second byte only and are reset after it. They refuse
    // overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
    if (b0 == 0xE0) lower = 0xA0;
    if (b0 == 0xED) upper = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    needed = 3;
    if (b0 == 0xF0) lower = 0x90;
    if (b0 == 0xF4) upper = 0x8F;
  } else {
    consumed = 1;
    return 0;
  }
  size_t seen = 0;
  while (seen < needed) {
    const size_t j = i + 1 + seen;
    if (j >= s.size()) break;
    const auto b = static_cast<uint8_t>(s[j]);
    if (b < lower || b > upper) break;
    lower = 0x80;
    upper = 0xBF;
    ++seen;
  }
  if (seen == needed) return needed + 1;
  // The byte that broke the sequence is not counted, so it is looked at again: E2 82 41 consumes
  // two bytes and the "A" survives.
  consumed = seen + 1;
  return 0;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    // ASCII runs, the common case, are checked eight bytes at a time.
    while (i + 8 <= bytes.size()) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + i, sizeof word);
      // The mask picks the top bit of each byte, which is clear in ASCII.
      if ((word & 0x8080808080808080u) != 0) break;
      i += 8;
    }
    if (i >= bytes.size()) break;
    // Steps through ASCII just before a longer sequence, or in a tail shorter than eight bytes.
    if (static_cast<uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t consumed = 0;
    const size_t n = valid_sequence_at(bytes, i, consumed);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::size_t utf8_sequence_length(std::string_view bytes, std::size_t i) {
  // A malformed sequence gives 0; the consumed count is dropped.
  size_t consumed = 0;
  return valid_sequence_at(bytes, i, consumed);
}

std::string to_valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 16);
  size_t i = 0;
  while (i < bytes.size()) {
    size_t consumed = 0;
    const size_t n = valid_sequence_at(bytes, i, consumed);
    if (n == 0) {
      out += kReplacement;
      // consumed is at least 1 here, so the loop moves on.
      i += consumed;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace quillmar
