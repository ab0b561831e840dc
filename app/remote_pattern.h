// The URL pattern of a remote access entry: which remote pages an entry admits.
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"
#include "support/url.h"

namespace quillmar {

class RemotePattern {
 public:
  // Builds the pattern from its source text, a URL pattern constructor string. A search or hash
  // left out (or empty) accepts any, and so does a pathname left out, empty or "/": the
  // pattern of a site's origin admits every page of that site.
  static Result<RemotePattern> compile(std::string_view source);

  // Whether the page's URL is accepted. Components that are a plain wildcard or literal text
  // are compared in place, so the patterns of this program match without allocating.
  bool matches(const Url& page) const;

  const std::string& source() const { return source_; }

  // One component's compiled form.
  struct Component {
    enum class Kind { Any, Exact, Prefix };  // "*", literal text, literal text then "*"
    Kind kind = Kind::Any;
    std::string text;
    bool matches(std::string_view value) const;
  };

 private:
  std::string source_;
  Component protocol_, username_, password_, hostname_, port_, pathname_, search_, hash_;
};

}  // namespace quillmar
