// Character sets of a page's regular expression (unicode-sets mode): class escapes, property
// escapes and bracket classes with nesting, intersection and subtraction, computed into one
// code point set that RE2 can run.
#pragma once

#include <unicode/uniset.h>

#include <string>
#include <string_view>

#include "support/result.h"

namespace quillmar::url_pattern {

// A read position over the regexp source.
struct RegexpCursor {
  std::u32string_view text;
  size_t pos = 0;

  bool at_end() const { return pos >= text.size(); }
  char32_t peek(size_t ahead = 0) const {
    return pos + ahead < text.size() ? text[pos + ahead] : char32_t{0xFFFFFFFF};
  }
  bool eat(char32_t c) {
    if (peek() != c) return false;
    ++pos;
    return true;
  }
};

// Nested bracket classes deeper than this are refused rather than walked.
inline constexpr size_t kMaxClassDepth = 256;

// After a backslash: the code point of a character escape ("n", "x41", "u{1F600}", "/", ...).
// In a class, "b" is a backspace and the reserved punctuators may be escaped too.
Result<char32_t> parse_character_escape(RegexpCursor& cursor, bool in_class);

// Whether the code point after a backslash starts a class escape (\d \D \s \S \w \W \p \P).
bool is_class_escape_letter(char32_t c);
// After a backslash, at one of those letters: the set it stands for.
Result<icu::UnicodeSet> parse_class_escape(RegexpCursor& cursor, bool ignore_case);

// At "[": the whole class, up to its matching "]".
Result<icu::UnicodeSet> parse_class(RegexpCursor& cursor, bool ignore_case);

// Line terminators, which "." excludes unless the s flag is on.
icu::UnicodeSet line_terminators();

// RE2 syntax for a set: a bracket class with every range spelled as \x{...}. Case-insensitive
// sets arrive already closed over case, so RE2 must not fold them again.
std::string emit_set(const icu::UnicodeSet& set, bool ignore_case);

}  // namespace quillmar::url_pattern
