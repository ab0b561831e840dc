#include "commands/origin.h"

#include <algorithm>

namespace quillmar {
namespace {

constexpr std::string_view kLocalhostSuffix = ".localhost";

bool has_host(const Url& url, std::string_view host) {
  return url.host && *url.host == host;
}

// Same scheme, host and port: a URL the base can express relative to itself.
bool same_origin_parts(const Url& a, const Url& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

}  // namespace

OriginTest::OriginTest(LocalOriginRule rule, std::span<const std::string_view> schemes,
                       std::optional<Url> dev_server_url)
    : rule_(rule),
      schemes_(schemes.begin(), schemes.end()),
      dev_server_url_(std::move(dev_server_url)) {}

bool OriginTest::is_registered_scheme(std::string_view name) const {
  return std::find(schemes_.begin(), schemes_.end(), name) != schemes_.end();
}

// The front end is served as http(s)://shell.localhost, the scheme following the page's; any
// registered scheme's <scheme>.localhost host counts as well, as do the development server's
// pages. Without a development server the base is the front end's origin, which the host test
// already covers.
bool OriginTest::is_local_scheme_subdomain(const Url& page) const {
  const std::string_view front_scheme = page.scheme == "https" ? "https" : "http";
  // Parsed hosts are canonical, so an IP address or an empty host never equals this name.
  constexpr std::string_view front_domain = "shell.localhost";
  if (page.scheme == front_scheme && has_host(page, front_domain)) return true;
  if (dev_server_url_ && same_origin_parts(page, *dev_server_url_)) return true;

  if (page.scheme != front_scheme || !page.host) return false;
  std::string_view host = *page.host;
  if (!host.ends_with(kLocalhostSuffix)) return false;
  host.remove_suffix(kLocalhostSuffix.size());
  return is_registered_scheme(host);
}

// Custom schemes are real schemes here: <scheme>://localhost is one of the launcher's own pages.
bool OriginTest::is_local_custom_scheme(const Url& page) const {
  if (is_registered_scheme(page.scheme) && has_host(page, "localhost")) return true;
  return dev_server_url_ && same_origin_parts(page, *dev_server_url_);
}

bool OriginTest::is_local(const Url& page) const {
  return rule_ == LocalOriginRule::SchemeSubdomain ? is_local_scheme_subdomain(page)
                                                   : is_local_custom_scheme(page);
}

Origin OriginTest::classify(const Url& page) const {
  return is_local(page) ? Origin::local() : Origin::remote_page(page);
}

}  // namespace quillmar
