// Tells the launcher's own pages (local) from everything else (remote) by the page's URL.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/platform_traits.h"
#include "support/url.h"

namespace quillmar {

// Where a call comes from. A remote origin refers to the calling page's URL, which must outlive
// it (it lives in the call being checked).
struct Origin {
  const Url* remote = nullptr;  // the page's URL when remote, null when local

  static Origin local() { return {}; }
  static Origin remote_page(const Url& url) { return {&url}; }
  bool is_local() const { return remote == nullptr; }
};

class OriginTest {
 public:
  // `schemes`: the custom schemes registered on every web view. `dev_server_url`: the address
  // of a development front end, whose pages count as local too.
  OriginTest(LocalOriginRule rule, std::span<const std::string_view> schemes,
             std::optional<Url> dev_server_url);

  // Local or remote; never allocates.
  Origin classify(const Url& page) const;
  bool is_local(const Url& page) const;

 private:
  bool is_registered_scheme(std::string_view name) const;
  bool is_local_scheme_subdomain(const Url& page) const;
  bool is_local_custom_scheme(const Url& page) const;

  LocalOriginRule rule_;
  std::vector<std::string> schemes_;
  std::optional<Url> dev_server_url_;
};

}  // namespace quillmar
