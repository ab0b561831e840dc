// Rewrites a page's regular expression (the text inside a pattern's "(...)", read with the
// unicode-sets flag as a page would) into RE2 syntax with the same meaning. Features that need
// backtracking (backreferences, lookahead, lookbehind) are refused: RE2 runs in linear time.
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace quillmar::url_pattern {

struct TranslatedRegexp {
  std::string re2;
  size_t capture_groups = 0;  // named groups inside, which shift the numbering of later groups
};

// Groups nested deeper than this are refused (RE2 has a similar limit of its own).
inline constexpr size_t kMaxGroupDepth = 256;

Result<TranslatedRegexp> translate_js_regexp(std::string_view source, bool ignore_case);

}  // namespace quillmar::url_pattern
