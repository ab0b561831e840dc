// Parsing and serialising media types as browsers do (WHATWG MIME Sniffing, "parse a MIME
// type"). The parser works on characters: a parameter value may hold any character up to
// U+00FF, anything beyond (or a byte that is not UTF-8) drops the parameter.
#include <algorithm>
#include <cstddef>
#include <unordered_set>

#include "support/code_points.h"
#include "support/media_type.h"

namespace quillmar {

namespace {

using Chars = std::vector<char32_t>;

bool is_http_whitespace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r';
}

bool is_token_char(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) {
    return true;
  }
  return std::u32string_view(U"!#$%&'*+-.^_`|~").find(c) != std::u32string_view::npos;
}

bool is_quoted_string_char(char32_t c) {
  return c == U'\t' || (c >= 0x20 && c <= 0x7E) || (c >= 0x80 && c <= 0xFF);
}

bool all_token_chars(const Chars& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), is_token_char);
}

char32_t ascii_lower(char32_t c) {
  return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c;
}

std::string to_lower_utf8(const Chars& s) {
  std::string out;
  for (char32_t c : s) append_utf8(out, ascii_lower(c));
  return out;
}

std::string to_utf8(const Chars& s) {
  std::string out;
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

// A cursor over the input's characters.
class Scanner {
 public:
  Scanner(const Chars& chars, std::size_t begin, std::size_t end)
      : c_(chars), pos_(begin), end_(end) {}

  bool done() const { return pos_ >= end_; }
  char32_t peek() const { return c_[pos_]; }
  void advance() { ++pos_; }

  // Collects characters up to (not including) one of `stops`, or the end.
  Chars collect_until(std::u32string_view stops) {
    const std::size_t start = pos_;
    while (pos_ < end_ && stops.find(c_[pos_]) == std::u32string_view::npos) ++pos_;
    return Chars(c_.begin() + static_cast<std::ptrdiff_t>(start),
                 c_.begin() + static_cast<std::ptrdiff_t>(pos_));
  }

  void skip_whitespace() {
    while (pos_ < end_ && is_http_whitespace(c_[pos_])) ++pos_;
  }

  // An HTTP quoted string starting at a '"': the value with escapes removed. An unterminated
  // string runs to the end; a trailing backslash stands for itself.
  Chars collect_quoted_string() {
    Chars value;
    advance();  // the opening quote
    while (true) {
      Chars part = collect_until(U"\"\\");
      value.insert(value.end(), part.begin(), part.end());
      if (done()) break;
      const char32_t quote_or_backslash = peek();
      advance();
      if (quote_or_backslash != U'\\') break;
      if (done()) {
        value.push_back(U'\\');
        break;
      }
      value.push_back(peek());
      advance();
    }
    return value;
  }

 private:
  const Chars& c_;
  std::size_t pos_;
  std::size_t end_;
};

void trim_trailing_whitespace(Chars& s) {
  while (!s.empty() && is_http_whitespace(s.back())) s.pop_back();
}

}  // namespace

std::string MediaType::essence() const {
  return type + "/" + subtype;
}

std::string MediaType::serialize() const {
  std::string out = essence();
  for (const auto& [name, value] : parameters) {
    out += ';';
    out += name;
    out += '=';
    const Chars chars = decode_utf8_lenient(value);
    if (all_token_chars(chars)) {
      out += value;
      continue;
    }
    out += '"';
    for (char c : value) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out;
}

const std::string* MediaType::parameter(std::string_view name) const {
  for (const auto& [key, value] : parameters) {
    if (key == name) return &value;
  }
  return nullptr;
}

Result<MediaType> parse_media_type(std::string_view input) {
  const Chars chars = decode_utf8_lenient(input);
  std::size_t begin = 0;
  std::size_t end = chars.size();
  while (begin < end && is_http_whitespace(chars[begin])) ++begin;
  while (end > begin && is_http_whitespace(chars[end - 1])) --end;
  Scanner scan(chars, begin, end);

  const Chars type = scan.collect_until(U"/");
  if (!all_token_chars(type)) return make_error("invalid media type: bad type");
  if (scan.done()) return make_error("invalid media type: missing subtype");
  scan.advance();  // '/'
  Chars subtype = scan.collect_until(U";");
  trim_trailing_whitespace(subtype);
  if (!all_token_chars(subtype)) return make_error("invalid media type: bad subtype");

  MediaType result{to_lower_utf8(type), to_lower_utf8(subtype), {}};
  std::unordered_set<std::string> seen;  // the first occurrence of a name wins
  while (!scan.done()) {
    scan.advance();  // ';'
    scan.skip_whitespace();
    const Chars name = scan.collect_until(U";=");
    if (!scan.done()) {
      if (scan.peek() == U';') continue;
      scan.advance();  // '='
    }
    if (scan.done()) break;
    Chars value;
    if (scan.peek() == U'"') {
      value = scan.collect_quoted_string();
      scan.collect_until(U";");
    } else {
      value = scan.collect_until(U";");
      trim_trailing_whitespace(value);
      if (value.empty()) continue;
    }
    if (!all_token_chars(name) || !std::all_of(value.begin(), value.end(), is_quoted_string_char)) {
      continue;
    }
    std::string key = to_lower_utf8(name);
    if (seen.insert(key).second) result.parameters.emplace_back(std::move(key), to_utf8(value));
  }
  return result;
}

}  // namespace quillmar
