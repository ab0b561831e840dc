/*
 * Compiles a URL pattern into eight components and matches URLs or records against them. Pattern
 * text or a record is first repaired to valid UTF-8, then passes through process_init and
 * compile(), which builds one Component per URL part. Whatever is to be matched, be it URL text, a
 * parsed Url or a record, is reduced to an array of eight strings. That array and components()
 * share one fixed order, and test_values() and exec_values() pair them by index alone.
 */
#include "support/url_pattern.h"

#include <utility>

#include "support/url.h"
#include "support/url_pattern_canonicalize.h"
#include "support/url_pattern_constructor_string.h"
#include "support/utf8.h"

namespace quillmar {

namespace {

using url_pattern::Component;
using url_pattern::InitType;

// Page strings can't hold invalid UTF-8; replacing it up front keeps every later step simple.
UrlPatternInit scalar_values(const UrlPatternInit& init) {
  UrlPatternInit out = init;
  for (auto* field : {&out.protocol, &out.username, &out.password, &out.hostname, &out.port,
                      &out.pathname, &out.search, &out.hash, &out.base_url}) {
    // Unset fields stay unset and don't turn into "", because compile() later replaces an absent
    // field with "*" but leaves an empty one empty.
    if (*field) *field = to_valid_utf8(**field);
  }
  return out;
}

// A hostname pattern in brackets is an IPv6 address; it gets that alphabet's rules.
bool is_ipv6_hostname_pattern(std::string_view input) {
  if (input.size() < 2) return false;
  // The bracket may come first or follow a group opening or an escape: "[", "{[" and "\[" all
  // count.
  return input[0] == '[' || ((input[0] == '{' || input[0] == '\\') && input[1] == '[');
}

// The order must be that of components(), since values are matched by index. Absent parts become
// "", so a URL without a port yields "" in slot 4.
std::array<std::string, 8> url_values(const Url& url) {
  return {url.scheme,
          url.username,
          url.password,
          url.host.value_or(""),
          url.port ? std::to_string(*url.port) : std::string(),
          url.pathname(),
          url.query.value_or(""),
          url.fragment.value_or("")};
}

// Gives the same order as url_values(). The dereferences below are unchecked, so they need
// process_init to set all eight fields for InitType::Url.
std::optional<std::array<std::string, 8>> init_values(const UrlPatternInit& init) {
  auto processed = url_pattern::process_init(init, InitType::Url);
  if (!processed) return std::nullopt;
  return std::array<std::string, 8>{
      *processed->protocol, *processed->username, *processed->password, *processed->hostname,
      *processed->port,     *processed->pathname, *processed->search,   *processed->hash};
}

// Parses a URL text against an optional base, as a page's `new URL(url, base)` would.
std::optional<Url> parse_with_base(std::string_view url, std::optional<std::string_view> base) {
  std::optional<Url> base_url;
  if (base) {
    auto parsed = parse_url(to_valid_utf8(*base));
    // A bad base fails the whole parse, even when the URL text is absolute and wouldn't need it.
    if (!parsed) return std::nullopt;
    base_url = std::move(*parsed);
  }
  auto parsed = parse_url(to_valid_utf8(url), base_url ? &*base_url : nullptr);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

}  // namespace

Result<UrlPattern> UrlPattern::create(std::string_view input,
                                      std::optional<std::string_view> base_url,
                                      UrlPatternOptions options) {
  auto init = url_pattern::parse_constructor_string(to_valid_utf8(input));
  if (!init) return init.error();
  // Without a base there is nothing to take the protocol from, so a bare "/books/:id" is refused
  // here.
  if (!base_url && !init->protocol) {
    return make_error("a pattern without a protocol needs a base URL");
  }
  if (base_url) init->base_url = to_valid_utf8(*base_url);
  auto processed = url_pattern::process_init(*init, InitType::Pattern);
  if (!processed) return processed.error();
  return compile(std::move(*processed), options);
}

Result<UrlPattern> UrlPattern::create(const UrlPatternInit& init, UrlPatternOptions options) {
  auto processed = url_pattern::process_init(scalar_values(init), InitType::Pattern);
  if (!processed) return processed.error();
  return compile(std::move(*processed), options);
}

Result<UrlPattern> UrlPattern::create_for_site(std::string_view input) {
  auto init = url_pattern::parse_constructor_string(to_valid_utf8(input));
  if (!init) return init.error();
  if (!init->protocol) return make_error("a site pattern must name its protocol");
  if (!init->search || init->search->empty()) init->search = "*";
  if (!init->hash || init->hash->empty()) init->hash = "*";
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
  auto processed = url_pattern::process_init(*init, InitType::Pattern);
  if (!processed) return processed.error();
  return compile(std::move(*processed), {});
}

// Expects a record that process_init has already handled. The default-port check compares plain
// text: protocol "https" with port "443" gets port "", whereas protocol "http{s}?" has no default
// port and keeps "443". The protocol has to be built before the pathname, whose rules depend on
// what the compiled protocol accepts. The first component that fails ends the work with its error.
Result<UrlPattern> UrlPattern::compile(UrlPatternInit init, UrlPatternOptions options) {
  for (auto* field : {&init.protocol, &init.username, &init.password, &init.hostname, &init.port,
                      &init.pathname, &init.search, &init.hash}) {
    if (!*field) *field = "*";
  }
  // The default port of a special scheme is the same as no port.
  if (*init.port == url_pattern::default_port(*init.protocol)) init.port = "";

  using url_pattern::default_options;
  using url_pattern::hostname_options;
  using url_pattern::pathname_options;
  UrlPattern pattern;
  // Writes to the target only on success. The encoder canonicalises the pattern's fixed text as
  // the URL parser would, so that it can equal the values taken from a parsed URL.
  const auto build = [](Component& target, const std::string& text,
                        const url_pattern::EncodingCallback& encode,
                        const url_pattern::PatternOptions& opts) -> Result<void> {
    auto component = Component::compile(text, encode, opts);
    if (!component) return component.error();
    target = std::move(*component);
    return {};
  };
  // Both branches are wrapped in EncodingCallback to give the conditional one type. The lambda is
  // needed because canonicalize_hostname has a second parameter, and a default argument isn't part
  // of a function's type.
  const auto hostname_encoder =
      is_ipv6_hostname_pattern(*init.hostname)
          ? url_pattern::EncodingCallback(url_pattern::canonicalize_ipv6_hostname)
          : url_pattern::EncodingCallback(
                [](std::string_view v) { return url_pattern::canonicalize_hostname(v); });
  const auto port_encoder = [](std::string_view v) { return url_pattern::canonicalize_port(v); };
  if (auto r = build(pattern.protocol_, *init.protocol, url_pattern::canonicalize_protocol,
                     default_options());
      !r) {
    return r.error();
  }
  if (auto r = build(pattern.username_, *init.username, url_pattern::canonicalize_username,
                     default_options());
      !r) {
    return r.error();
  }
  if (auto r = build(pattern.password_, *init.password, url_pattern::canonicalize_password,
                     default_options());
      !r) {
    return r.error();
  }
  if (auto r = build(pattern.hostname_, *init.hostname, hostname_encoder, hostname_options()); !r) {
    return r.error();
  }
  if (auto r = build(pattern.port_, *init.port, port_encoder, default_options()); !r) {
    return r.error();
  }
  // From here on the caller's ignore_case counts; the five components above were built without it.
  url_pattern::PatternOptions compile_options = default_options();
  compile_options.ignore_case = options.ignore_case;
  // A protocol that can match a special scheme gets the hierarchical path options and encoder.
  // With "data" alone, the pathname is opaque and takes the default options.
  if (url_pattern::matches_special_scheme(pattern.protocol_)) {
    url_pattern::PatternOptions path_options = pathname_options();
    path_options.ignore_case = options.ignore_case;
    if (auto r = build(pattern.pathname_, *init.pathname, url_pattern::canonicalize_pathname,
                       path_options);
        !r) {
      return r.error();
    }
  } else if (auto r = build(pattern.pathname_, *init.pathname,
                            url_pattern::canonicalize_opaque_pathname, compile_options);
             !r) {
    return r.error();
  }
  if (auto r =
          build(pattern.search_, *init.search, url_pattern::canonicalize_search, compile_options);
      !r) {
    return r.error();
  }
  if (auto r = build(pattern.hash_, *init.hash, url_pattern::canonicalize_hash, compile_options);
      !r) {
    return r.error();
  }
  return pattern;
}

// These point into this object, so they hold only while it lives. A change of order must also be
// made in url_values(), init_values() and the targets of exec_values().
std::array<const Component*, 8> UrlPattern::components() const {
  return {&protocol_, &username_, &password_, &hostname_, &port_, &pathname_, &search_, &hash_};
}

bool UrlPattern::has_regexp_groups() const {
  for (const Component* c : components()) {
    if (c->has_regexp_groups()) return true;
  }
  return false;
}

bool UrlPattern::test_values(const std::array<std::string, 8>& values) const {
  const auto all = components();
  for (size_t i = 0; i < all.size(); ++i) {
    if (!all[i]->test(values[i])) return false;
  }
  return true;
}

std::optional<UrlPatternResult> UrlPattern::exec_values(const std::array<std::string, 8>& values,
                                                        std::vector<UrlPatternInput> inputs) const {
  UrlPatternResult result;
  result.inputs = std::move(inputs);
  std::array<UrlPatternComponentResult*, 8> targets = {
      &result.protocol, &result.username, &result.password, &result.hostname,
      &result.port,     &result.pathname, &result.search,   &result.hash};
  const auto all = components();
  for (size_t i = 0; i < all.size(); ++i) {
    auto match = all[i]->exec(values[i]);
    // One failing component discards the matches made so far: a result is returned whole or not at
    // all.
    if (!match) return std::nullopt;
    *targets[i] = std::move(*match);
  }
  return result;
}

bool UrlPattern::test(std::string_view url, std::optional<std::string_view> base_url) const {
  const auto parsed = parse_with_base(url, base_url);
  return parsed && test(*parsed);
}

bool UrlPattern::test(const UrlPatternInit& init) const {
  const auto values = init_values(scalar_values(init));
  return values && test_values(*values);
}

bool UrlPattern::test(const Url& url) const {
  return test_values(url_values(url));
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view url,
                                                 std::optional<std::string_view> base_url) const {
  const auto parsed = parse_with_base(url, base_url);
  if (!parsed) return std::nullopt;
  // Holds the caller's text as given, not the repaired copy that parse_with_base() parsed.
  std::vector<UrlPatternInput> inputs{std::string(url)};
  if (base_url) inputs.emplace_back(std::string(*base_url));
  return exec_values(url_values(*parsed), std::move(inputs));
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInit& init) const {
  const auto values = init_values(scalar_values(init));
  if (!values) return std::nullopt;
  return exec_values(*values, {init});
}

std::optional<UrlPatternResult> UrlPattern::exec(const Url& url) const {
  return exec_values(url_values(url), {url.href()});
}

}  // namespace quillmar
