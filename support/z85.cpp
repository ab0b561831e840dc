/*
 * Converts raw bytes to printable text and back in independent groups, 4 bytes against 5 base-85
 * digits, most significant first. Both directions rest on one alphabet: encoding indexes it by
 * digit, decoding looks characters up in a reverse table built from it at compile time. Lengths
 * are checked before the loop, and a bad group drops the output gathered so far.
 */
#include "support/z85.h"

#include <array>
#include <cstdint>

namespace quillmar {

namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kAlphabet.size() == 85);

constexpr int kInvalid = -1;

constexpr std::array<int, 256> make_digit_table() {
  std::array<int, 256> table{};
  // Zero is a real digit (the character '0'), so the unused entries need a value outside 0 to 84.
  table.fill(kInvalid);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int>(i);
  }
  return table;
}

constexpr std::array<int, 256> kDigit = make_digit_table();

}  // namespace

Result<std::string> z85_encode(std::string_view bytes) {
  if (bytes.size() % 4 != 0) {
    return make_error("z85: input length " + std::to_string(bytes.size()) +
                      " is not a multiple of 4");
  }
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) value = (value << 8) | static_cast<uint8_t>(bytes[i + k]);
    char group[5];
    // Division yields the least significant digit first, so the group fills from its end: bytes 00
    // 00 00 56 (hex) are 86, digits 0 0 0 1 1, text "00011".
    for (int k = 4; k >= 0; --k) {
      group[k] = kAlphabet[value % 85];
      value /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

Result<std::string> z85_decode(std::string_view text) {
  if (text.size() % 5 != 0) {
    return make_error("z85: text length " + std::to_string(text.size()) +
                      " is not a multiple of 5");
  }
  std::string out;
  out.reserve(text.size() / 5 * 4);
  for (std::size_t i = 0; i < text.size(); i += 5) {
    // 64 bits wide, so that an oversized group is caught below instead of wrapping.
    uint64_t value = 0;
    for (std::size_t k = 0; k < 5; ++k) {
      const int digit = kDigit[static_cast<uint8_t>(text[i + k])];
      if (digit == kInvalid) {
        return make_error("z85: invalid character at offset " + std::to_string(i + k));
      }
      value = value * 85 + static_cast<uint64_t>(digit);
    }
    // Five digits reach 85^5 - 1, beyond 32 bits: such a group encodes no 4 bytes.
    if (value > UINT32_MAX) {
      return make_error("z85: group at offset " + std::to_string(i) + " exceeds 32 bits");
    }
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
  }
  return out;
}

}  // namespace quillmar
