// Canonical forms of URL component text, as the URL parser would write them: applied to the
// fixed text of patterns and to the pieces of URLs given component by component. Each fails
// on text that the URL parser refuses for that component.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace quillmar::url_pattern {

bool is_special_scheme(std::string_view scheme);
// The special scheme's default port in digits; "" for file and for other schemes.
std::string_view default_port(std::string_view scheme);

Result<std::string> canonicalize_protocol(std::string_view value);
Result<std::string> canonicalize_username(std::string_view value);
Result<std::string> canonicalize_password(std::string_view value);
// A non-empty `protocol` selects that scheme's host rules; otherwise https rules apply.
Result<std::string> canonicalize_hostname(std::string_view value,
                                          std::optional<std::string_view> protocol = {});
// For bracketed hostname patterns: hex digits, ":", "[" and "]" only, lowercased.
Result<std::string> canonicalize_ipv6_hostname(std::string_view value);
// With a `protocol`, that scheme's default port canonicalises to "".
Result<std::string> canonicalize_port(std::string_view value,
                                      std::optional<std::string_view> protocol = {});
Result<std::string> canonicalize_pathname(std::string_view value);
Result<std::string> canonicalize_opaque_pathname(std::string_view value);
Result<std::string> canonicalize_search(std::string_view value);
Result<std::string> canonicalize_hash(std::string_view value);

}  // namespace quillmar::url_pattern
