// The WHATWG URL Standard's URL record, basic parser (with state override, as URL Pattern
// needs it), serialiser and origin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace quillmar {

class Url {
 public:
  // The parser's states; the ones usable as a state override are marked in url.cpp.
  enum class State {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Hostname,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
  };

  // Record fields, as the standard names them.
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;  // serialised host; IPv6 in brackets
  std::optional<uint16_t> port;
  bool has_opaque_path = false;
  std::vector<std::string> path;  // one element when opaque
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // The URL API getters (what `new URL(...)` exposes in a page).
  std::string href() const;
  std::string origin() const;  // "null" for opaque origins
  std::string protocol() const;
  std::string host_port() const;  // `host` getter
  std::string hostname() const;
  std::string port_text() const;
  std::string pathname() const;
  std::string search() const;
  std::string hash() const;

  bool is_special() const;
  bool operator==(const Url&) const = default;
};

// The API URL parser: parses `input` against an optional base; errors carry a short reason.
Result<Url> parse_url(std::string_view input, const Url* base = nullptr);

// The basic URL parser. With `state_override`, `url` is modified in place as the setters do;
// returns false on failure (the standard's "failure"), true otherwise.
bool basic_url_parse(std::string_view input, const Url* base, Url& url,
                     std::optional<Url::State> state_override);

// Percent-decodes bytes; invalid sequences stay as they are (the standard's percent-decode).
std::string percent_decode(std::string_view input);
// Percent-decodes and then replaces invalid UTF-8 with U+FFFD.
std::string percent_decode_lossy(std::string_view input);

}  // namespace quillmar
