#include "support/url_pattern_canonicalize.h"

#include <array>

#include "support/percent_encoding.h"
#include "support/url.h"
#include "support/utf8.h"

namespace quillmar::url_pattern {

namespace {

Error invalid(std::string_view component, std::string_view value) {
  constexpr size_t kShown = 64;  // a hostile value may be huge
  std::string shown = to_valid_utf8(value.substr(0, kShown));
  if (value.size() > kShown) shown += "...";
  return make_error("invalid " + std::string(component) + " \"" + shown + "\"");
}

// A URL to parse pieces into, so that they get a special scheme's rules.
Result<Url> dummy_url() {
  return parse_url("https://dummy.invalid/");
}

bool is_ascii_tab_or_newline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  static constexpr std::array<std::string_view, 6> kSpecial = {"ftp",   "file", "http",
                                                               "https", "ws",   "wss"};
  for (std::string_view s : kSpecial) {
    if (s == scheme) return true;
  }
  return false;
}

std::string_view default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  if (scheme == "ftp") return "21";
  return "";
}

Result<std::string> canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  // Parsed as a whole URL: the protocol setter's extra rules don't apply to patterns.
  auto url = parse_url(std::string(value) + "://dummy.invalid/");
  if (!url) return invalid("protocol", value);
  return url->scheme;
}

Result<std::string> canonicalize_username(std::string_view value) {
  return percent_encode(value, PercentEncodeSet::Userinfo);
}

Result<std::string> canonicalize_password(std::string_view value) {
  return percent_encode(value, PercentEncodeSet::Userinfo);
}

Result<std::string> canonicalize_hostname(std::string_view value,
                                          std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  auto url = dummy_url();
  if (!url) return url.error();
  if (protocol && !protocol->empty()) url->scheme = std::string(*protocol);
  if (!basic_url_parse(value, nullptr, *url, Url::State::Hostname)) {
    return invalid("hostname", value);
  }
  return url->host.value_or("");
}

Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
  std::string out;
  for (char c : value) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '[' && c != ']' && c != ':') return invalid("IPv6 hostname", value);
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  }
  return out;
}

Result<std::string> canonicalize_port(std::string_view value,
                                      std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  // The port state stops quietly at the first non-digit when overriding; a value with no
  // leading digit at all is no port.
  size_t first = 0;
  while (first < value.size() && is_ascii_tab_or_newline(value[first])) ++first;
  if (first == value.size() || value[first] < '0' || value[first] > '9') {
    return invalid("port", value);
  }
  // No scheme unless given: a pattern's "443" stays "443" whatever its protocol turns out to be.
  Url url;
  if (protocol) url.scheme = std::string(*protocol);
  if (!basic_url_parse(value, nullptr, url, Url::State::Port)) return invalid("port", value);
  return url.port ? std::to_string(*url.port) : std::string();
}

Result<std::string> canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  // The parser would add a leading "/" to a piece of a path; a dummy "/-" stands in for it
  // and is cut off again.
  const bool leading_slash = value[0] == '/';
  std::string modified = leading_slash ? "" : "/-";
  modified += value;
  auto url = dummy_url();
  if (!url) return url.error();
  url->path.clear();
  if (!basic_url_parse(modified, nullptr, *url, Url::State::PathStart)) {
    return invalid("pathname", value);
  }
  std::string result = url->pathname();
  if (!leading_slash) result.erase(0, 2);
  return result;
}

Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  Url url;
  url.has_opaque_path = true;
  url.path = {""};
  if (!basic_url_parse(value, nullptr, url, Url::State::OpaquePath)) {
    return invalid("pathname", value);
  }
  return url.pathname();
}

Result<std::string> canonicalize_search(std::string_view value) {
  if (value.empty()) return std::string();
  auto url = dummy_url();
  if (!url) return url.error();
  url->query = "";
  if (!basic_url_parse(value, nullptr, *url, Url::State::Query)) return invalid("search", value);
  return url->query.value_or("");
}

Result<std::string> canonicalize_hash(std::string_view value) {
  if (value.empty()) return std::string();
  auto url = dummy_url();
  if (!url) return url.error();
  url->fragment = "";
  if (!basic_url_parse(value, nullptr, *url, Url::State::Fragment)) return invalid("hash", value);
  return url->fragment.value_or("");
}

}  // namespace quillmar::url_pattern
