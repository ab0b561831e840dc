/*
 * Completes a component record from its base URL and then lays the given components over it. A URL
 * record starts from empty strings and has its values canonicalised, while a pattern record starts
 * unset and keeps its text as pattern syntax. Base parts are inherited first, the protocol is
 * settled next, and the hostname, port and pathname follow because their canonicalisation depends
 * on it. The first failure ends the work and returns its error.
 */
#include "support/url_pattern_init.h"

#include "support/url.h"
#include "support/url_pattern_canonicalize.h"
#include "support/url_pattern_parser.h"

namespace quillmar::url_pattern {

namespace {

// A base URL's part as it enters a record: pattern records escape it so that it matches only
// itself.
std::string from_base(std::string_view value, InitType type) {
  return type == InitType::Pattern ? escape_pattern_string(value) : std::string(value);
}

bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  // In a URL record "\/a" and "{/a" are relative, since backslash and brace have no pattern
  // meaning there.
  if (input[0] == '/') return true;
  if (type == InitType::Url) return false;
  // In patterns an escaped or grouped slash starts the path too.
  return input.size() >= 2 && (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

std::string strip_leading(std::string_view value, char c) {
  if (!value.empty() && value.front() == c) value.remove_prefix(1);
  return std::string(value);
}

Result<std::string> process_pathname(const std::string& value, const std::string& protocol,
                                     InitType type) {
  // Pattern text is left as it is, because canonicalising could damage its syntax.
  if (type == InitType::Pattern) return value;
  // An empty protocol is treated like a special one, so the value is handled as an ordinary path
  // and not as an opaque one.
  if (protocol.empty() || is_special_scheme(protocol)) return canonicalize_pathname(value);
  return canonicalize_opaque_pathname(value);
}

// Assigns a canonicalised value, or passes the error on.
template <class F>
Result<void> assign(std::optional<std::string>& target, const std::string& value, InitType type,
                    F&& canonicalize) {
  // Replaces what was inherited from the base. On a canonicalisation error the target keeps its
  // earlier value.
  if (type == InitType::Pattern) {
    target = value;
    return {};
  }
  auto canonical = canonicalize(value);
  if (!canonical) return canonical.error();
  target = std::move(*canonical);
  return {};
}

}  // namespace

Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type) {
  UrlPatternInit result;
  // With empty strings in place, a URL record never reports a component as unset. base_url is left
  // out of the list and stays unset in the result.
  if (type == InitType::Url) {
    for (auto* field : {&result.protocol, &result.username, &result.password, &result.hostname,
                        &result.port, &result.pathname, &result.search, &result.hash}) {
      *field = "";
    }
  }

  std::optional<Url> base;
  if (init.base_url) {
    auto parsed = parse_url(*init.base_url);
    if (!parsed) return make_error("invalid base URL: " + parsed.message());
    base = std::move(*parsed);
    const bool p = init.protocol.has_value();
    const bool h = init.hostname.has_value();
    const bool o = init.port.has_value();
    const bool u = init.username.has_value();
    // A component is inherited only if neither it nor a more significant one was given. With just
    // a pathname given, protocol, hostname and port come from the base, but search and hash do
    // not, as they belonged to the base's own path.
    if (!p) result.protocol = from_base(base->scheme, type);
    // Patterns take no credentials from their base URL, so they accept any.
    if (type != InitType::Pattern && !p && !h && !o && !u) {
      result.username = from_base(base->username, type);
    }
    if (type != InitType::Pattern && !p && !h && !o && !u && !init.password) {
      result.password = from_base(base->password, type);
    }
    if (!p && !h) result.hostname = from_base(base->host.value_or(""), type);
    // A base without an explicit port gives an empty string, which is a value, unlike an unset
    // port.
    if (!p && !h && !o) result.port = base->port ? std::to_string(*base->port) : std::string();
    if (!p && !h && !o && !init.pathname) result.pathname = from_base(base->pathname(), type);
    if (!p && !h && !o && !init.pathname && !init.search) {
      result.search = from_base(base->query.value_or(""), type);
    }
    if (!p && !h && !o && !init.pathname && !init.search && !init.hash) {
      result.hash = from_base(base->fragment.value_or(""), type);
    }
  }

  if (init.protocol) {
    std::string_view stripped = *init.protocol;
    // Drops a single trailing colon, so "https:" and "https" mean the same.
    if (!stripped.empty() && stripped.back() == ':') stripped.remove_suffix(1);
    if (auto r = assign(result.protocol, std::string(stripped), type, canonicalize_protocol); !r) {
      return r.error();
    }
  }
  if (init.username) {
    if (auto r = assign(result.username, *init.username, type, canonicalize_username); !r) {
      return r.error();
    }
  }
  if (init.password) {
    if (auto r = assign(result.password, *init.password, type, canonicalize_password); !r) {
      return r.error();
    }
  }
  // Read only now, when it holds either the given protocol or the inherited one. Moving it up
  // would hand the canonicalisers below a stale value.
  const std::string protocol = result.protocol.value_or("");
  if (init.hostname) {
    const auto hostname = [&](const std::string& v) { return canonicalize_hostname(v, protocol); };
    if (auto r = assign(result.hostname, *init.hostname, type, hostname); !r) return r.error();
  }
  if (init.port) {
    const auto port = [&](const std::string& v) { return canonicalize_port(v, protocol); };
    if (auto r = assign(result.port, *init.port, type, port); !r) return r.error();
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    if (base && !base->has_opaque_path && !is_absolute_pathname(pathname, type)) {
      // A relative path continues the base URL's directory.
      const std::string base_path = from_base(base->pathname(), type);
      // With base path "/a/b" and pathname "x" the last slash is at 2, so "/a/" is kept and the
      // result is "/a/x". For patterns the kept part is already escaped, while "x" remains pattern
      // syntax.
      const size_t slash = base_path.rfind('/');
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    auto processed = process_pathname(pathname, protocol, type);
    if (!processed) return processed.error();
    result.pathname = std::move(*processed);
  }
  if (init.search) {
    if (auto r = assign(result.search, strip_leading(*init.search, '?'), type, canonicalize_search);
        !r) {
      return r.error();
    }
  }
  if (init.hash) {
    if (auto r = assign(result.hash, strip_leading(*init.hash, '#'), type, canonicalize_hash); !r) {
      return r.error();
    }
  }
  return result;
}

}  // namespace quillmar::url_pattern
