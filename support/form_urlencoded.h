// application/x-www-form-urlencoded: the name/value lists of URL queries and HTML forms.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmar {

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// Splits on "&" and the first "=", turns "+" into a space and percent-decodes; invalid UTF-8
// becomes U+FFFD. Empty sequences between "&" are skipped.
FormPairs parse_form_urlencoded(std::string_view input);

std::string serialize_form_urlencoded(const FormPairs& pairs);

}  // namespace quillmar
