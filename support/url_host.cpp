/*
 * Turns the host text of a URL into its serialised form, with an empty optional meaning that the
 * host is invalid. parse_host chooses the route: bracketed text is parsed as IPv6, an opaque host
 * is checked and percent-encoded, and other text is percent-decoded, converted to an ASCII domain
 * and then tested for being IPv4. That order matters, because digits and dots that appear only
 * after decoding or Unicode mapping must still reach the IPv4 test. ASCII domains are merely
 * lower-cased when not strict, while the rest go through ICU, in groups of labels when long. The
 * ICU processors are opened on first use and shared by later calls.
 */
#include "support/url_host.h"

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/utf8.h>

#include <climits>
#include <memory>
#include <vector>

#include "support/percent_encoding.h"
#include "support/url.h"
#include "support/utf8.h"

namespace quillmar {
namespace {

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

// Returns views into `s`, so the text behind it must outlive them. The result has at least one
// element: an empty input gives one empty part, and "a." gives "a" and "".
std::vector<std::string_view> split_on_dot(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

// The IPv4 number parser. Values saturate above 2^32 so that any length of digits is safe; the
// caller only needs to know that such a value is too large.
constexpr uint64_t kSaturated = uint64_t{1} << 40;

// The prefix picks the radix: "0x1F" is 31, "010" is 8 and "08" fails because 8 is not an octal
// digit. A bare "0x" leaves no digits and counts as 0, whereas empty input is not a number.
std::optional<uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  uint64_t value = 0;
  for (char c : input) {
    int digit = -1;
    if (radix == 16) {
      digit = hex_value(c);
    } else if (c >= '0' && c < static_cast<char>('0' + radix)) {
      digit = c - '0';
    }
    if (digit < 0) return std::nullopt;
    value = value * radix + static_cast<unsigned>(digit);
    // Clamping after each digit keeps the next step below 2^45, so the 64-bit value cannot wrap
    // around to a small, acceptable number.
    if (value > kSaturated) value = kSaturated;
  }
  return value;
}

// Lets unique_ptr release the processors through ICU. The deleter does not run for null, so a
// failed open needs no special case.
struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

UIDNA* open_uts46(uint32_t extra_options) {
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna =
      uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                          UIDNA_NONTRANSITIONAL_TO_UNICODE | extra_options,
                      &status);
  return U_FAILURE(status) ? nullptr : idna;
}

// The UTS #46 processors are immutable once opened and safe to share between threads.
const UIDNA* uts46(bool be_strict) {
  // Function-local statics are initialised once, even when several threads arrive together. If
  // opening fails the pointer stays null for the life of the process, and run_idna then rejects
  // each name that needs it.
  static const std::unique_ptr<UIDNA, IdnaCloser> lenient(open_uts46(0));
  static const std::unique_ptr<UIDNA, IdnaCloser> strict(open_uts46(UIDNA_USE_STD3_RULES));
  return be_strict ? strict.get() : lenient.get();
}

// Errors UTS #46 reports that the URL parser asks it not to check: CheckHyphens is always off,
// VerifyDnsLength is off unless strict.
constexpr uint32_t kHyphenErrors =
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
constexpr uint32_t kLengthErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

using IdnaFunction = int32_t (*)(const UIDNA*, const char*, int32_t, char*, int32_t, UIDNAInfo*,
                                 UErrorCode*);

// Runs one ICU conversion; `errors` receives the UTS #46 errors that the URL parser cares about.
std::optional<std::string> run_idna(IdnaFunction function, std::string_view input, bool be_strict,
                                    uint32_t& errors) {
  const UIDNA* idna = uts46(be_strict);
  // The size bound keeps the casts to int32_t below in range, including the 64 bytes of slack
  // added to the buffer.
  if (idna == nullptr || input.size() > INT_MAX / 4) return std::nullopt;
  std::string out(input.size() + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length = function(idna, input.data(), static_cast<int32_t>(input.size()),
                                    out.data(), static_cast<int32_t>(out.size()), &info, &status);
    // On overflow ICU returns the length it needs, so one retry with that size is enough. A second
    // overflow falls through to the failure check.
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    // ICU reports name errors in `info.errors` while `status` still shows success, so both have to
    // be looked at. `errors` is written only on this path; callers must initialise it.
    errors = info.errors & ~kHyphenErrors;
    if (!be_strict) errors &= ~kLengthErrors;
    out.resize(static_cast<size_t>(length));
    return out;
  }
  return std::nullopt;
}

// A name with any remaining error is rejected even though ICU produced output for it. If the
// conversion itself failed, `errors` is still 0 and `out` is already empty.
std::optional<std::string> whole_to_ascii(std::string_view domain, bool be_strict) {
  uint32_t errors = 0;
  std::optional<std::string> out = run_idna(uidna_nameToASCII_UTF8, domain, be_strict, errors);
  if (errors != 0) return std::nullopt;
  return out;
}

// ICU rewrites a name in one buffer, label by label, so its cost grows with length times the
// number of labels. Names longer than this are converted a group of labels at a time.
constexpr size_t kWholeDomainLimit = 1024;

// U+3002, U+FF0E and U+FF61 separate labels just as "." does; mapping them first lets long names
// be split on "." alone.
std::string map_label_separators(std::string_view domain) {
  std::string out;
  out.reserve(domain.size());
  for (size_t i = 0; i < domain.size(); ++i) {
    const std::string_view rest = domain.substr(i);
    // Each separator is three bytes in UTF-8: the extra step of 2 and the loop's own increment
    // skip it whole. Their first bytes are lead bytes, so a match cannot begin in the middle of
    // another character.
    if (rest.starts_with("\xE3\x80\x82") || rest.starts_with("\xEF\xBC\x8E") ||
        rest.starts_with("\xEF\xBD\xA1")) {
      out += '.';
      i += 2;
    } else {
      out += domain[i];
    }
  }
  return out;
}

// Whole labels joined by ".", each group at most kWholeDomainLimit bytes unless one label is
// longer by itself.
std::vector<std::string_view> group_labels(std::string_view domain) {
  std::vector<std::string_view> groups;
  size_t start = 0;
  size_t end = 0;  // end of the current group
  for (std::string_view label : split_on_dot(domain)) {
    // The labels are views into `domain`, so the pointer difference is the label's offset.
    const size_t label_start = static_cast<size_t>(label.data() - domain.data());
    const size_t label_end = label_start + label.size();
    // With labels of 600 and 500 bytes, the second would end at 1101, past 1024, so it opens a new
    // group at 601. The dot between groups belongs to neither and is put back when they are
    // joined. An empty label never opens a group, so a trailing dot stays with the label before
    // it.
    if (label_start > start && label_end - start > kWholeDomainLimit && !label.empty()) {
      groups.push_back(domain.substr(start, end - start));
      start = label_start;
    }
    end = label_end;
  }
  groups.push_back(domain.substr(start, end - start));
  return groups;
}

// Looks for the R, AL and AN directions, the ones that make a name a Bidi domain name under the
// IDNA Bidi rule. U8_NEXT advances `i` and yields a negative value for ill-formed bytes, which are
// skipped.
bool has_right_to_left(std::string_view utf8) {
  int32_t i = 0;
  const auto length = static_cast<int32_t>(utf8.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) continue;
    const UCharDirection d = u_charDirection(c);
    if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC || d == U_ARABIC_NUMBER) return true;
  }
  return false;
}

std::optional<std::string> icu_to_ascii(std::string_view domain, bool be_strict) {
  if (domain.size() <= kWholeDomainLimit) return whole_to_ascii(domain, be_strict);
  const std::string mapped = map_label_separators(domain);
  // The groups point into `mapped`, which therefore has to stay alive and unchanged until the last
  // group is converted.
  const std::vector<std::string_view> groups = group_labels(mapped);
  // Whether any label is right-to-left decides which labels must pass the Bidi rule, so that is
  // settled for the whole name first. A right-to-left label put before each group then makes ICU
  // apply the rule to the group's labels as it would within the whole name.
  bool bidi = false;
  for (std::string_view group : groups) {
    // Errors are ignored in this pass because it only looks for right-to-left characters; the
    // ASCII conversion below checks each group again and rejects bad ones.
    uint32_t ignored = 0;
    const std::optional<std::string> unicode =
        run_idna(uidna_nameToUnicodeUTF8, group, be_strict, ignored);
    if (!unicode) return std::nullopt;
    if (has_right_to_left(*unicode)) {
      bidi = true;
      break;
    }
  }
  constexpr std::string_view kRtlLabel = "\xD7\x90.";  // U+05D0 HEBREW LETTER ALEF
  constexpr std::string_view kRtlLabelAscii = "xn--4db.";
  std::string out;
  for (size_t i = 0; i < groups.size(); ++i) {
    std::optional<std::string> ascii;
    if (bidi) {
      ascii = whole_to_ascii(std::string(kRtlLabel) + std::string(groups[i]), be_strict);
      // The helper label must come back in exactly its known ASCII form before it is cut off,
      // otherwise the erase would remove part of the real name.
      if (!ascii || !ascii->starts_with(kRtlLabelAscii)) return std::nullopt;
      ascii->erase(0, kRtlLabelAscii.size());
    } else {
      ascii = whole_to_ascii(groups[i], be_strict);
      if (!ascii) return std::nullopt;
    }
    if (i > 0) out += '.';
    out += *ascii;
  }
  // Per-group conversion cannot see the name's total length.
  if (be_strict && out.size() > (out.ends_with('.') ? 254u : 253u)) return std::nullopt;
  return out;
}

// An ASCII domain needs no IDNA processing beyond lower-casing: browsers accept labels such as
// "xn--" or undecodable Punycode as they are, so that such hosts stay reachable.
bool is_ascii(std::string_view domain) {
  for (char c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string opaque_host(std::string_view input) {
  return percent_encode(input, PercentEncodeSet::C0Control);
}

}  // namespace

bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Adds control characters, "%" and DEL to the host set. "%" is forbidden only here because opaque
// hosts may carry percent-encoded bytes. The unsigned cast keeps bytes from 0x80 up from comparing
// as negative and passing for controls.
bool is_forbidden_domain_code_point(char c) {
  const auto b = static_cast<unsigned char>(c);
  return is_forbidden_host_code_point(c) || b <= 0x1F || c == '%' || b == 0x7F;
}

std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
  std::optional<std::string> result;
  if (!be_strict && is_ascii(domain)) {
    result.emplace(domain);
    for (char& c : *result) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  } else {
    result = icu_to_ascii(domain, be_strict);
  }
  // A name can become empty during mapping, for example one made only of soft hyphens, so
  // emptiness is tested on the result. The forbidden characters are also tested here, since
  // mapping can turn a full-width form into "%" or "/".
  if (!result || result->empty()) return std::nullopt;
  for (char c : *result) {
    if (is_forbidden_domain_code_point(c)) return std::nullopt;
  }
  return result;
}

bool ends_in_a_number(std::string_view input) {
  std::string_view rest = input;
  if (!rest.empty() && rest.back() == '.') {
    if (rest.size() == 1) return false;
    rest.remove_suffix(1);
  }
  const size_t dot = rest.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_ascii_digit(c);
    if (all_digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<uint32_t> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_on_dot(input);
  // One trailing dot is allowed. The size test keeps the single empty part of an empty input,
  // which then fails as a number.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> numbers;
  for (std::string_view part : parts) {
    const std::optional<uint64_t> n = parse_ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last number fills all the bytes the earlier ones leave. "127.1" has two parts, so the last
  // may be anything below 2^24, and the result is 127 * 2^24 + 1, or 127.0.0.1. Saturated values
  // exceed even the one-part limit of 2^32.
  const uint64_t limit = uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  uint64_t ipv4 = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<uint32_t>(ipv4);
}

std::string serialize_ipv4(uint32_t address) {
  std::string out;
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((address >> (8 * i)) & 0xFF);
    if (i != 0) out += '.';
  }
  return out;
}

std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  size_t piece = 0;
  std::optional<size_t> compress;
  size_t p = 0;
  // Returns -1 past the end, so the parser can look ahead without bounds checks. Going through
  // unsigned char keeps a 0xFF byte distinct from that marker.
  auto at = [&](size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
  };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    // The "::" takes up one piece itself, so it stands for at least one zero piece. `compress`
    // records the index just after it.
    ++piece;
    compress = piece;
  }
  while (at(p) != -1) {
    // Also guards the array: no piece is stored once all eight are used.
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      ++piece;
      compress = piece;
      continue;
    }
    unsigned value = 0;
    size_t length = 0;
    while (length < 4 && at(p) != -1 && hex_value(static_cast<char>(at(p))) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      // An embedded IPv4 address fills the last two pieces.
      if (length == 0) return std::nullopt;
      // The digits were read as hexadecimal, so step back and read them again as decimal.
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (at(p) == -1 || !is_ascii_digit(static_cast<char>(at(p)))) return std::nullopt;
        while (at(p) != -1 && is_ascii_digit(static_cast<char>(at(p)))) {
          const auto number = static_cast<unsigned>(at(p) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      // A single colon at the end, as in "1:", is an error. In "1::" the second colon is still
      // there and is handled at the top of the loop.
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece] = static_cast<uint16_t>(value);
    ++piece;
  }
  if (compress) {
    // Moves the pieces after "::" to the end, last one first, leaving zeros in the gap. For
    // "1::2", `compress` is 2 and `piece` is 3, so one swap exchanges entries 7 and 2 and gives
    // 1:0:0:0:0:0:0:2.
    size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<size_t> compress;
  // Starting at 1 leaves a lone zero piece uncompressed, and the strict comparison below keeps the
  // earlier of two equal runs.
  size_t best = 1;
  for (size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignore_zero = false;
  for (size_t i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (compress == i) {
      // After a non-zero piece its own ":" is already written, so one more completes the "::"; at
      // the start both are needed.
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    const uint16_t v = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned nibble = (v >> shift) & 0xF;
      // Drops leading zeros but keeps the last digit, so 0 prints as "0" and 0x0102 as "102".
      if (nibble != 0 || started || shift == 0) {
        out += kHex[nibble];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
  return out;
}

// `is_opaque` selects the route without IDNA or IPv4 handling, where an empty host is accepted.
// Bracketed input is parsed as IPv6 either way.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    const std::optional<Ipv6Address> v6 = parse_ipv6(input.substr(1, input.size() - 2));
    if (!v6) return std::nullopt;
    std::string host = "[";
    host += serialize_ipv6(*v6);
    host += ']';
    return host;
  }
  if (is_opaque) {
    for (char c : input) {
      if (is_forbidden_host_code_point(c)) return std::nullopt;
    }
    return opaque_host(input);
  }
  if (input.empty()) return std::nullopt;
  const std::string domain = percent_decode_lossy(input);
  std::optional<std::string> ascii = domain_to_ascii(domain, false);
  if (!ascii) return std::nullopt;
  if (ends_in_a_number(*ascii)) {
    const std::optional<uint32_t> v4 = parse_ipv4(*ascii);
    if (!v4) return std::nullopt;
    return serialize_ipv4(*v4);
  }
  return ascii;
}

}  // namespace quillmar
