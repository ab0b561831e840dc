// Whole-string glob matching for window labels and URL scopes.
//
// Syntax: `*` matches any run of characters and `?` exactly one character, "/" included;
// `[...]` matches one character of a set (ranges `a-z`; `-` is literal first or last),
// `[!...]` one character outside it; `[[]`, `[]]`, `[?]` and `[*]` match those characters.
// There is no backslash escape. `**` must be a whole path component: `a/**/b` also matches
// `a/b`, a trailing `/**` matches everything below. Matching is case-sensitive, on Unicode
// characters, and a leading "." needs no literal match.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.h"

namespace quillmar {

// Why and where (in characters from the start) a pattern was refused.
struct GlobPatternError {
  std::size_t position = 0;
  std::string reason;
};

class Glob {
 public:
  // Compiles a pattern; a refused pattern's error names the reason and the position.
  static Result<Glob> compile(std::string_view pattern);

  // True when the whole of `text` matches. Time is bounded by pattern size times text size.
  bool matches(std::string_view text) const;

  const std::string& pattern() const { return pattern_; }

  // The parsed form: one token per pattern element.
  struct Range {
    char32_t first;
    char32_t last;
  };
  struct Token {
    enum class Kind { Char, AnyChar, AnyRun, AnyComponents, Within, Except };
    Kind kind;
    char32_t ch = 0;            // Char
    std::vector<Range> ranges;  // Within, Except
  };

 private:
  Glob(std::string pattern, std::vector<Token> tokens)
      : pattern_(std::move(pattern)), tokens_(std::move(tokens)) {}

  std::string pattern_;
  std::vector<Token> tokens_;
};

// The reason a pattern would be refused by Glob::compile, or nothing when it is valid.
std::optional<GlobPatternError> find_glob_error(std::string_view pattern);

}  // namespace quillmar
