// The installation marker: 27 characters in the launcher's binary that name the kind of
// installer it was delivered in. A build carries __SHELL_BUNDLE_TYPE_VAR_UNK, which names none;
// the packaging step rewrites the last three letters in the built binary (packaging/
// set_bundle_type), so that the program a player installed can tell how it came.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace quillmar {

inline constexpr std::string_view kBundleMarkerStem = "__SHELL_BUNDLE_TYPE_VAR_";
inline constexpr size_t kBundleMarkerLength = 27;

// What `plugin:app|bundle_type` answers for a marker: DEB "deb", RPM "rpm", APP "appimage",
// MSI "msi", NSS "nsis"; absent for any other text, or a text of another length.
std::optional<std::string_view> bundle_type_of(std::string_view marker);

// The marker as this program's binary carries it now.
std::string installed_bundle_marker();

// Gives every marker in `binary` the last three letters `kind` ("DEB", …); fails unless there
// is exactly one, so that a build the step cannot recognise is never shipped half rewritten.
Result<void> rewrite_bundle_marker(std::string& binary, std::string_view kind);

}  // namespace quillmar
