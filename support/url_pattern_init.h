// A URL or URL pattern given component by component, and how such a record is completed from
// its base URL and canonicalised.
#pragma once

#include <optional>
#include <string>

#include "support/result.h"

namespace quillmar {

struct UrlPatternInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
  std::optional<std::string> base_url;

  bool operator==(const UrlPatternInit&) const = default;
};

namespace url_pattern {

// Pattern records keep their text as pattern syntax (base URL parts escaped); URL records get
// every component canonicalised and start from empty components.
enum class InitType { Pattern, Url };

Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type);

}  // namespace url_pattern
}  // namespace quillmar
