#include "app/remote_pattern.h"

#include <charconv>

namespace quillmar {
namespace {

using Component = RemotePattern::Component;

Component any() { return {Component::Kind::Any, {}}; }
Component exact(std::string text) { return {Component::Kind::Exact, std::move(text)}; }

// Characters with a meaning in pattern syntax; text without them is literal.
bool has_pattern_syntax(std::string_view text) {
  return text.find_first_of("*:(){}\\?+@#") != std::string_view::npos;
}

Error refuse(std::string_view source, std::string_view why) {
  return make_error("invalid URL pattern `" + std::string(source) + "`: " + std::string(why));
}

}  // namespace

bool Component::matches(std::string_view value) const {
  switch (kind) {
    case Kind::Any:
      return true;
    case Kind::Exact:
      return value == text;
    case Kind::Prefix:
      return value.starts_with(text);
  }
  return false;
}

// Accepts the origin-shaped patterns that access entries use: scheme "://" host [":" port],
// then nothing, "/" or "/*". Host and port are literal and canonicalised the way the URL
// parser canonicalises a page's URL, so a default port is the same as none.
Result<RemotePattern> RemotePattern::compile(std::string_view source) {
  const size_t sep = source.find("://");
  if (sep == std::string_view::npos || sep == 0) return refuse(source, "no scheme and host");
  const std::string_view scheme = source.substr(0, sep);
  std::string_view rest = source.substr(sep + 3);
  const size_t path_at = rest.find('/');
  const std::string_view authority = rest.substr(0, path_at);
  const std::string_view path = path_at == std::string_view::npos ? "" : rest.substr(path_at);

  if (has_pattern_syntax(scheme)) return refuse(source, "the scheme must be literal");
  const size_t colon = authority.rfind(':');
  const std::string_view host = authority.substr(0, colon);
  if (host.empty() || has_pattern_syntax(host)) return refuse(source, "the host must be literal");
  if (path.find_first_of("?#") != std::string_view::npos) {
    return refuse(source, "a search or hash is not supported");
  }

  auto canonical = parse_url(std::string(scheme) + "://" + std::string(authority) + "/");
  if (!canonical || !canonical->host || !canonical->username.empty() ||
      !canonical->password.empty()) {
    return refuse(source, "the host is not valid");
  }

  RemotePattern pattern;
  pattern.source_ = std::string(source);
  pattern.protocol_ = exact(canonical->scheme);
  // A constructor string without credentials accepts any.
  pattern.username_ = any();
  pattern.password_ = any();
  pattern.hostname_ = exact(*canonical->host);
  pattern.port_ = exact(canonical->port_text());
  if (path.empty() || path == "/") {
    pattern.pathname_ = any();
  } else if (path == "/*") {
    pattern.pathname_ = {Component::Kind::Prefix, "/"};
  } else {
    return refuse(source, "only an empty path, \"/\" or \"/*\" is supported");
  }
  pattern.search_ = any();
  pattern.hash_ = any();
  return pattern;
}

bool RemotePattern::matches(const Url& page) const {
  char port_buffer[8];
  std::string_view port;
  if (page.port) {
    auto [end, ec] = std::to_chars(std::begin(port_buffer), std::end(port_buffer), *page.port);
    if (ec != std::errc{}) return false;
    port = std::string_view(port_buffer, static_cast<size_t>(end - port_buffer));
  }
  if (!protocol_.matches(page.scheme) || !username_.matches(page.username) ||
      !password_.matches(page.password) || !hostname_.matches(page.host ? *page.host : "") ||
      !port_.matches(port) || !search_.matches(page.query ? *page.query : "") ||
      !hash_.matches(page.fragment ? *page.fragment : "")) {
    return false;
  }
  // A hierarchical path serialises as "/" + each segment; reading it in place avoids building it.
  if (pathname_.kind == Component::Kind::Any) return true;
  if (pathname_.kind == Component::Kind::Prefix && pathname_.text == "/") {
    return !page.has_opaque_path && !page.path.empty();
  }
  return pathname_.matches(page.pathname());
}

}  // namespace quillmar
