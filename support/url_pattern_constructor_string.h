// Splits a whole-URL pattern string ("https://*.example.com/books/:id?q=*") into its
// components, taking care of pattern syntax (groups, regexps, escapes) on the way.
#pragma once

#include <string_view>

#include "support/result.h"
#include "support/url_pattern_init.h"

namespace quillmar::url_pattern {

Result<UrlPatternInit> parse_constructor_string(std::string_view input);

}  // namespace quillmar::url_pattern
