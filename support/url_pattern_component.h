// One compiled component of a URL pattern (protocol, hostname, pathname, ...): its normalised
// pattern string and the RE2 program that matches it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.h"
#include "support/url_pattern_parser.h"

namespace re2 {
class RE2;
}

namespace quillmar {

// What one component matched: the text it was given and the value of each group, in pattern
// order; a group that took no part in the match has no value.
struct UrlPatternComponentResult {
  std::string input;
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

namespace url_pattern {

// RE2 syntax for a part list, anchored at both ends, and the names of its groups in order.
struct ComponentRegexp {
  std::string source;
  std::vector<std::string> group_names;
};
Result<ComponentRegexp> generate_regular_expression(const std::vector<Part>& parts,
                                                    const PatternOptions& options);

class Component {
 public:
  static Result<Component> compile(std::string_view input, const EncodingCallback& encode,
                                   const PatternOptions& options);

  const std::string& pattern_string() const { return pattern_string_; }
  bool has_regexp_groups() const { return has_regexp_groups_; }

  bool test(std::string_view input) const;
  std::optional<UrlPatternComponentResult> exec(std::string_view input) const;

 private:
  std::string pattern_string_;
  std::shared_ptr<const re2::RE2> regexp_;  // shared: compiled once, read-only afterwards
  std::vector<std::string> group_names_;
  // Per group: whether it is a bare optional group, "(...)?". A page's regexps never let an
  // optional group match the empty string (the repetition stops instead, leaving the group
  // unset); RE2 reports "" there, which exec() turns back into unset.
  std::vector<bool> empty_means_unset_;
  bool has_regexp_groups_ = false;
  // The pattern is a lone "*", the commonest component: any text without line terminators
  // matches, which a scan decides faster than RE2.
  bool is_lone_wildcard_ = false;
};

// Whether a compiled protocol component accepts any special scheme (http, https, file, ...):
// such patterns get hierarchical paths and an authority.
bool matches_special_scheme(const Component& protocol);

}  // namespace url_pattern
}  // namespace quillmar
