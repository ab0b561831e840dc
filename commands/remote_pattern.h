// The URL pattern of a remote access entry: which remote pages an entry admits.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "support/result.h"
#include "support/url.h"
#include "support/url_pattern.h"

namespace quillmar {

class RemotePattern {
 public:
  // Builds the pattern from its source text, a URL pattern constructor string. A search or hash
  // left out (or empty) accepts any, and so does a pathname left out, empty or "/": the
  // pattern of a site's origin admits every page of that site.
  static Result<RemotePattern> compile(std::string_view source);

  // Whether the page's URL is accepted. When every component is a plain wildcard, literal text,
  // or literal text then a wildcard, the URL's parts are compared in place: the patterns of
  // this program match without allocating. Other patterns run the full matcher.
  bool matches(const Url& page) const;
  // Always the full matcher; for checking the in-place comparison against it.
  bool matches_by_matcher(const Url& page) const { return pattern_.test(page); }
  bool compares_in_place() const { return in_place_; }

  const std::string& source() const { return source_; }

  // One component's compiled form, when it is simple enough to compare in place.
  struct Component {
    enum class Kind { Any, Exact, Prefix };  // "*", literal text, literal text then "*"
    Kind kind = Kind::Any;
    std::string text;
    bool matches(std::string_view value) const;
  };

 private:
  RemotePattern(std::string source, UrlPattern pattern);

  std::string source_;
  UrlPattern pattern_;
  bool in_place_ = false;
  // protocol, username, password, hostname, port, pathname, search, hash
  std::array<Component, 8> components_;
};

}  // namespace quillmar
