#include "support/glob.h"

#include <algorithm>
#include <variant>

#include "support/code_points.h"

namespace quillmar {

namespace {

using Token = Glob::Token;
using Kind = Glob::Token::Kind;
using Tokens = std::vector<Token>;

// Set members: `a-z` is a range when a character follows the dash, otherwise each is literal.
std::vector<Glob::Range> parse_set(const std::vector<char32_t>& chars, std::size_t begin,
                                   std::size_t end) {
  std::vector<Glob::Range> ranges;
  std::size_t i = begin;
  while (i < end) {
    if (i + 3 <= end && chars[i + 1] == U'-') {
      ranges.push_back({chars[i], chars[i + 2]});
      i += 3;
    } else {
      ranges.push_back({chars[i], chars[i]});
      ++i;
    }
  }
  return ranges;
}

std::variant<Tokens, GlobPatternError> tokenize(std::string_view pattern) {
  const std::vector<char32_t> chars = decode_utf8_lenient(pattern);
  const std::size_t n = chars.size();
  Tokens tokens;
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = chars[i];
    if (c == U'?') {
      tokens.push_back({Kind::AnyChar});
      ++i;
    } else if (c == U'*') {
      const std::size_t start = i;
      while (i < n && chars[i] == U'*') ++i;
      const std::size_t count = i - start;
      if (count == 1) {
        tokens.push_back({Kind::AnyRun});
        continue;
      }
      if (count > 2)
        return GlobPatternError{start + 2, "wildcards are either regular `*` or recursive `**`"};
      // `**` must stand alone between separators (or the pattern's ends).
      if (start > 0 && chars[start - 1] != U'/') {
        return GlobPatternError{start - 1, "recursive wildcards must form a single path component"};
      }
      if (i < n) {
        if (chars[i] != U'/') {
          return GlobPatternError{i, "recursive wildcards must form a single path component"};
        }
        ++i;  // the separator belongs to the wildcard: `a/**/b` matches `a/b`
      }
      if (tokens.empty() || tokens.back().kind != Kind::AnyComponents) {
        tokens.push_back({Kind::AnyComponents});
      }
    } else if (c == U'[') {
      // The first character after `[` (or `[!`) is always a member, so `[]]` is a set of "]".
      const bool negated = i + 1 < n && chars[i + 1] == U'!';
      const std::size_t first = i + (negated ? 2 : 1);
      if (first < n) {
        const auto close =
            std::find(chars.begin() + static_cast<std::ptrdiff_t>(first) + 1, chars.end(), U']');
        if (close != chars.end()) {
          const auto end = static_cast<std::size_t>(close - chars.begin());
          tokens.push_back(
              {negated ? Kind::Except : Kind::Within, 0, parse_set(chars, first, end)});
          i = end + 1;
          continue;
        }
      }
      return GlobPatternError{i, "invalid range pattern"};
    } else {
      tokens.push_back({Kind::Char, c});
      ++i;
    }
  }
  return tokens;
}

bool in_set(const std::vector<Glob::Range>& ranges, char32_t c) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [c](const Glob::Range& r) { return r.first <= c && c <= r.last; });
}

bool matches_one(const Token& token, char32_t c) {
  switch (token.kind) {
    case Kind::Char:
      return token.ch == c;
    case Kind::AnyChar:
      return true;
    case Kind::Within:
      return in_set(token.ranges, c);
    case Kind::Except:
      return !in_set(token.ranges, c);
    case Kind::AnyRun:
    case Kind::AnyComponents:
      break;
  }
  return false;
}

bool is_wildcard_run(const Token& token) {
  return token.kind == Kind::AnyRun || token.kind == Kind::AnyComponents;
}

}  // namespace

Result<Glob> Glob::compile(std::string_view pattern) {
  auto parsed = tokenize(pattern);
  if (auto* error = std::get_if<GlobPatternError>(&parsed)) {
    return make_error("invalid glob pattern `" + std::string(pattern) + "`: " + error->reason +
                      " (at character " + std::to_string(error->position) + ")");
  }
  return Glob(std::string(pattern), std::get<Tokens>(std::move(parsed)));
}

std::optional<GlobPatternError> find_glob_error(std::string_view pattern) {
  auto parsed = tokenize(pattern);
  if (auto* error = std::get_if<GlobPatternError>(&parsed)) return std::move(*error);
  return std::nullopt;
}

// Backtracking to the most recent wildcard only: any match that needs an earlier wildcard to
// take more text also exists with the later wildcard taking it instead (a `**/` always follows
// a separator, so it can absorb text that ends in one). Each token is tried at most once per
// text position of the current wildcard, so the cost is O(tokens x text).
bool Glob::matches(std::string_view text_bytes) const {
  const std::vector<char32_t> text = decode_utf8_lenient(text_bytes);
  const std::size_t n = tokens_.size();
  const std::size_t len = text.size();
  std::size_t ti = 0;
  std::size_t pos = 0;
  bool have_wildcard = false;
  std::size_t wildcard_ti = 0;
  std::size_t wildcard_end = 0;  // text position where the wildcard's current run ends

  while (true) {
    if (ti < n) {
      const Token& token = tokens_[ti];
      if (is_wildcard_run(token)) {
        have_wildcard = true;
        wildcard_ti = ti;
        wildcard_end = pos;  // first try the empty run
        ++ti;
        continue;
      }
      if (pos == len) return false;  // a longer run would leave even less text
      if (matches_one(token, text[pos])) {
        ++ti;
        ++pos;
        continue;
      }
    } else if (pos == len) {
      return true;
    }
    // Mismatch: let the latest wildcard take more text.
    if (!have_wildcard || wildcard_end >= len) return false;
    if (tokens_[wildcard_ti].kind == Kind::AnyRun) {
      ++wildcard_end;
    } else {
      // `**/` takes whole components: its run ends after a separator, or at the text's end.
      const auto slash =
          std::find(text.begin() + static_cast<std::ptrdiff_t>(wildcard_end), text.end(), U'/');
      wildcard_end = slash == text.end() ? len : static_cast<std::size_t>(slash - text.begin()) + 1;
    }
    pos = wildcard_end;
    ti = wildcard_ti + 1;
  }
}

}  // namespace quillmar
