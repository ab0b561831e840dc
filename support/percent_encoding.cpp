/*
 * Tests bytes against the URL Standard's percent-encode sets and encodes or decodes text with the
 * result. A table built at compile time holds one bit per set for every byte value, so a
 * membership test is one load and one mask. percent_encode_append does the encoding, and
 * percent_encode hands it an empty string. Decoding turns escapes back into bytes through
 * hex_value, and the lossy form then repairs a result that is not UTF-8.
 */
#include "support/percent_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "support/url.h"
#include "support/utf8.h"

namespace quillmar {
namespace {

// There are eight sets, so each has its own bit in a uint8_t. A ninth enumerator would shift to
// 256, which is cut to zero, and that set would match no byte.
constexpr uint8_t bit(PercentEncodeSet set) {
  return uint8_t(1u << static_cast<unsigned>(set));
}

// One bit per set for every byte value, built once at compile time.
constexpr std::array<uint8_t, 256> make_table() {
  std::array<uint8_t, 256> table{};
  auto add = [&table](std::string_view chars, uint8_t bits) {
    for (char c : chars) table[static_cast<unsigned char>(c)] |= bits;
  };
  const uint8_t all = 0xFF;
  for (unsigned b = 0; b < 0x20; ++b) table[b] = all;
  for (unsigned b = 0x7F; b < 0x100; ++b) table[b] = all;

  const uint8_t fragment = bit(PercentEncodeSet::Fragment);
  const uint8_t query = bit(PercentEncodeSet::Query);
  const uint8_t special_query = bit(PercentEncodeSet::SpecialQuery);
  const uint8_t path = bit(PercentEncodeSet::Path);
  const uint8_t userinfo = bit(PercentEncodeSet::Userinfo);
  const uint8_t component = bit(PercentEncodeSet::Component);
  const uint8_t form = bit(PercentEncodeSet::FormUrlencoded);

  // Each later set contains the one before it: query ⊂ special-query, query ⊂ path ⊂ userinfo ⊂
  // component ⊂ form.
  const uint8_t from_path = path | userinfo | component | form;
  const uint8_t from_query = query | special_query | from_path;
  add(" \"<>", fragment | from_query);
  add("`", fragment | from_path);
  add("#", from_query);
  // The apostrophe does not follow the nesting: special queries and forms encode it, while paths,
  // userinfo and components leave it as it is.
  add("'", special_query | form);
  add("?^{}", from_path);
  add("/:;=@[\\]|", userinfo | component | form);
  add("$%&+,", component | form);
  add("!()~", form);
  return table;
}

constexpr std::array<uint8_t, 256> kTable = make_table();

}  // namespace

bool in_percent_encode_set(unsigned char byte, PercentEncodeSet set) {
  return (kTable[byte] & bit(set)) != 0;
}

void append_percent_byte(std::string& out, unsigned char b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

void percent_encode_append(std::string& out, std::string_view utf8, PercentEncodeSet set,
                           bool space_as_plus) {
  const uint8_t mask = bit(set);
  auto needs_change = [mask, space_as_plus](unsigned char b) {
    return (kTable[b] & mask) != 0 || (space_as_plus && b == ' ');
  };
  // Sizing the output first keeps long components to one allocation and one copy.
  size_t encoded = 0;
  for (char c : utf8) encoded += needs_change(static_cast<unsigned char>(c)) ? 1 : 0;
  if (encoded == 0) {
    out.append(utf8);
    return;
  }
  // An encoded byte grows from one to three, hence two more for each: "a b" with %20 needs 3 + 2 =
  // 5. A space written as "+" does not grow, so this is an upper bound.
  const size_t needed = out.size() + utf8.size() + 2 * encoded;
  if (out.capacity() < needed) {
    out.reserve(std::max(needed, 2 * out.capacity()));  // keep growth geometric
  }
  size_t run = 0;  // start of the bytes not yet copied
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (!needs_change(b)) continue;
    out.append(utf8.substr(run, i - run));
    if (space_as_plus && b == ' ') {
      out += '+';
    } else {
      append_percent_byte(out, b);
    }
    run = i + 1;
  }
  out.append(utf8.substr(run));
}

std::string percent_encode(std::string_view utf8, PercentEncodeSet set, bool space_as_plus) {
  std::string out;
  percent_encode_append(out, utf8, set, space_as_plus);
  return out;
}

bool is_ascii_hex_digit(char c) {
  return hex_value(c) >= 0;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    const char c = input[i];
    // Both digits have to be present, so "%4" and "%zz" are copied unchanged. The output is not
    // scanned again: "%2541" gives "%41".
    if (c == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
        is_ascii_hex_digit(input[i + 2])) {
      out += static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string percent_decode_lossy(std::string_view input) {
  std::string decoded = percent_decode(input);
  if (is_valid_utf8(decoded)) return decoded;
  return to_valid_utf8(decoded);
}

}  // namespace quillmar
