// Values that differ between the operating systems the launcher runs on. Both flavours are
// always compiled, so the Windows rules can be tested on any machine; `platform_traits()` is
// the one the running build uses.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quillmar {

// How a page tells the launcher's own pages from remote ones.
enum class LocalOriginRule {
  // Custom schemes are served as http(s)://<scheme>.localhost (the Windows web view).
  SchemeSubdomain,
  // Custom schemes are real URL schemes: <scheme>://localhost (WebKitGTK).
  CustomScheme,
};

struct PlatformTraits {
  std::string_view os_name;  // what the page scripts report: "linux", "windows"
  LocalOriginRule local_origin_rule;
  char path_separator;  // between path components
  char path_delimiter;  // between entries of a path list

  // The URL prefix under which a custom scheme's requests arrive, without a trailing slash:
  // "ipc://localhost" or "http://ipc.localhost" ("https://..." when `https` is set).
  std::string custom_scheme_url(std::string_view scheme, bool https = false) const;
  // The origin of the embedded front end.
  std::string local_origin() const { return custom_scheme_url("shell"); }
};

// The custom URL schemes every web view registers: the front end and the invoke transport.
inline constexpr std::array<std::string_view, 2> kCustomSchemes{"shell", "ipc"};

const PlatformTraits& linux_traits();
const PlatformTraits& windows_traits();
// The flavour of the operating system this build targets.
const PlatformTraits& platform_traits();

}  // namespace quillmar
