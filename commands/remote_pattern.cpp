/*
 * Matches page URLs against a compiled pattern, with a shortcut for simple ones. The constructor
 * reduces each of the eight components to any, exact or prefix; if all of them fit and the
 * pathname can be judged without building it, matches compares the URL's parts directly. Otherwise
 * each test goes to the full matcher. The constructor and matches must list the components in the
 * same order, with the pathname at index 5.
 */
#include "commands/remote_pattern.h"

#include <charconv>
#include <optional>

namespace quillmar {
namespace {

using Component = RemotePattern::Component;

// Characters with a meaning in a component's pattern string; text without them is literal.
bool is_literal(std::string_view text) {
  return text.find_first_of("*:(){}\\?+") == std::string_view::npos;
}

// "*", "text" or "text*" with literal text; anything else needs the full matcher.
std::optional<Component> simple_form(std::string_view pattern) {
  if (pattern == "*") return Component{Component::Kind::Any, {}};
  // An empty pattern counts as literal, so it becomes Exact with empty text and matches only an
  // empty value, such as the port of a page that has none.
  if (is_literal(pattern)) return Component{Component::Kind::Exact, std::string(pattern)};
  if (pattern.ends_with('*')) {
    std::string_view prefix = pattern.substr(0, pattern.size() - 1);
    // "foo*" becomes Prefix "foo", while "a*b*" leaves "a*b", which is not literal and so goes to
    // the full matcher.
    if (!prefix.empty() && is_literal(prefix)) {
      return Component{Component::Kind::Prefix, std::string(prefix)};
    }
  }
  return std::nullopt;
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

RemotePattern::RemotePattern(std::string source, UrlPattern pattern)
    : source_(std::move(source)), pattern_(std::move(pattern)) {
  const std::array<const std::string*, 8> patterns = {
      &pattern_.protocol(), &pattern_.username(), &pattern_.password(), &pattern_.hostname(),
      &pattern_.port(),     &pattern_.pathname(), &pattern_.search(),   &pattern_.hash()};
  in_place_ = true;
  for (size_t i = 0; i < patterns.size(); ++i) {
    auto simple = simple_form(*patterns[i]);
    if (!simple) {
      // Later components keep their initial state after this return; that does no harm, because
      // matches reads them only when `in_place_` is true.
      in_place_ = false;
      return;
    }
    components_[i] = std::move(*simple);
  }
  // A pathname is read in place only as "/" then anything; other forms need it built.
  const Component& path = components_[5];
  if (path.kind == Component::Kind::Exact ||
      (path.kind == Component::Kind::Prefix && path.text != "/")) {
    in_place_ = false;
  }
}

Result<RemotePattern> RemotePattern::compile(std::string_view source) {
  auto pattern = UrlPattern::create_for_site(source);
  if (!pattern) {
    return make_error("invalid URL pattern `" + std::string(source) + "`: " + pattern.message());
  }
  return RemotePattern(std::string(source), std::move(*pattern));
}

bool RemotePattern::matches(const Url& page) const {
  if (!in_place_) return pattern_.test(page);
  char port_buffer[8];
  std::string_view port;
  if (page.port) {
    auto [end, ec] = std::to_chars(std::begin(port_buffer), std::end(port_buffer), *page.port);
    if (ec != std::errc{}) return false;
    port = std::string_view(port_buffer, static_cast<size_t>(end - port_buffer));
  }
  // A missing host, port, query or fragment is compared as empty text, so "*" accepts it and a
  // non-empty literal does not.
  const std::string_view values[] = {page.scheme,
                                     page.username,
                                     page.password,
                                     page.host ? std::string_view(*page.host) : "",
                                     port,
                                     {},  // pathname: below
                                     page.query ? std::string_view(*page.query) : "",
                                     page.fragment ? std::string_view(*page.fragment) : ""};
  for (size_t i = 0; i < components_.size(); ++i) {
    if (i != 5 && !components_[i].matches(values[i])) return false;
  }
  // A hierarchical path serialises as "/" + each segment, so it starts with "/" exactly when
  // it has a segment.
  if (components_[5].kind == Component::Kind::Any) return true;
  return !page.has_opaque_path && !page.path.empty();
}

}  // namespace quillmar
