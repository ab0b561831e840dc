// The URL Standard's percent-encode sets and percent-encoding of UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace quillmar {

// Each set names the bytes that must be written as %XX in one part of a URL. Bytes of non-ASCII
// code points are in every set.
enum class PercentEncodeSet {
  C0Control,
  Fragment,
  Query,
  SpecialQuery,
  Path,
  Userinfo,
  Component,
  FormUrlencoded,
};

bool in_percent_encode_set(unsigned char byte, PercentEncodeSet set);

// Appends `utf8` to `out`, writing each byte in `set` as %XX (upper-case hex). With
// `space_as_plus`, a space becomes "+" (application/x-www-form-urlencoded).
void percent_encode_append(std::string& out, std::string_view utf8, PercentEncodeSet set,
                           bool space_as_plus = false);
std::string percent_encode(std::string_view utf8, PercentEncodeSet set, bool space_as_plus = false);

// Appends byte `b` as %XX.
void append_percent_byte(std::string& out, unsigned char b);

bool is_ascii_hex_digit(char c);
int hex_value(char c);  // -1 when `c` is not a hex digit

}  // namespace quillmar
