// URL patterns as the web platform defines them ("https://*.example.com/books/:id"): built from
// a pattern string or component by component, compiled once to RE2 programs (linear-time
// matching, whatever the input), then tested against URLs.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/result.h"
#include "support/url_pattern_component.h"
#include "support/url_pattern_init.h"

namespace quillmar {

class Url;

struct UrlPatternOptions {
  bool ignore_case = false;  // applies to the pathname, search and hash
};

// What a match was asked about: a URL text (and its base, as a second entry) or a record.
using UrlPatternInput = std::variant<std::string, UrlPatternInit>;

struct UrlPatternResult {
  std::vector<UrlPatternInput> inputs;
  UrlPatternComponentResult protocol;
  UrlPatternComponentResult username;
  UrlPatternComponentResult password;
  UrlPatternComponentResult hostname;
  UrlPatternComponentResult port;
  UrlPatternComponentResult pathname;
  UrlPatternComponentResult search;
  UrlPatternComponentResult hash;
};

class UrlPattern {
 public:
  // From a pattern string, resolved against `base_url` when given; without a base the string
  // must name its protocol.
  static Result<UrlPattern> create(std::string_view input,
                                   std::optional<std::string_view> base_url = std::nullopt,
                                   UrlPatternOptions options = {});
  // Component by component; components left out match anything.
  static Result<UrlPattern> create(const UrlPatternInit& init, UrlPatternOptions options = {});
  // From a pattern string that names a site rather than a page: an absent or empty search or
  // hash, and an absent, empty or "/" pathname, become "*", so that "https://host" and
  // "https://host/" accept every page of that origin.
  static Result<UrlPattern> create_for_site(std::string_view input);

  // A URL that fails to parse, or a record that fails to canonicalise, matches nothing.
  bool test(std::string_view url, std::optional<std::string_view> base_url = std::nullopt) const;
  bool test(const UrlPatternInit& init) const;
  bool test(const Url& url) const;
  std::optional<UrlPatternResult> exec(
      std::string_view url, std::optional<std::string_view> base_url = std::nullopt) const;
  std::optional<UrlPatternResult> exec(const UrlPatternInit& init) const;
  std::optional<UrlPatternResult> exec(const Url& url) const;

  // The normalised pattern string of each component.
  const std::string& protocol() const { return protocol_.pattern_string(); }
  const std::string& username() const { return username_.pattern_string(); }
  const std::string& password() const { return password_.pattern_string(); }
  const std::string& hostname() const { return hostname_.pattern_string(); }
  const std::string& port() const { return port_.pattern_string(); }
  const std::string& pathname() const { return pathname_.pattern_string(); }
  const std::string& search() const { return search_.pattern_string(); }
  const std::string& hash() const { return hash_.pattern_string(); }
  // Whether any component uses a custom regexp group, "(...)".
  bool has_regexp_groups() const;

 private:
  UrlPattern() = default;
  static Result<UrlPattern> compile(UrlPatternInit processed, UrlPatternOptions options);
  // The components in record order: protocol, username, ..., hash.
  std::array<const url_pattern::Component*, 8> components() const;
  bool test_values(const std::array<std::string, 8>& values) const;
  std::optional<UrlPatternResult> exec_values(const std::array<std::string, 8>& values,
                                              std::vector<UrlPatternInput> inputs) const;

  url_pattern::Component protocol_;
  url_pattern::Component username_;
  url_pattern::Component password_;
  url_pattern::Component hostname_;
  url_pattern::Component port_;
  url_pattern::Component pathname_;
  url_pattern::Component search_;
  url_pattern::Component hash_;
};

}  // namespace quillmar
