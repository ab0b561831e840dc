/*
 * Builds the address of a custom scheme from a traits record, and picks the running build's record
 * by its target; both records are constants that last for the whole process.
 */
#include "commands/platform_traits.h"

#include "platform/target_system.h"

namespace quillmar {

std::string PlatformTraits::custom_scheme_url(std::string_view scheme, bool https) const {
  std::string url;
  if (local_origin_rule == LocalOriginRule::CustomScheme) {
    url.append(scheme).append("://localhost");
  } else {
    url.append(https ? "https://" : "http://").append(scheme).append(".localhost");
  }
  return url;
}

const PlatformTraits& linux_traits() {
  static constexpr PlatformTraits traits{"linux", LocalOriginRule::CustomScheme, '/', ':'};
  return traits;
}

const PlatformTraits& windows_traits() {
  static constexpr PlatformTraits traits{"windows", LocalOriginRule::SchemeSubdomain, '\\', ';'};
  return traits;
}

const PlatformTraits& platform_traits() {
  return platform::kTargetIsWindows ? windows_traits() : linux_traits();
}

}  // namespace quillmar
