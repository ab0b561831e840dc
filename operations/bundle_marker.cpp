// The one copy of the installation marker in the launcher's binary (see bundle_type.h).
#include <cstddef>
#include <string>

#include "operations/bundle_type.h"

namespace {

// Volatile, so that every read goes to the bytes in the binary as packaging left them, never
// to the text the compiler saw.
[[gnu::used]] volatile const char marker[] = "__SHELL_BUNDLE_TYPE_VAR_UNK";
static_assert(sizeof(marker) == quillmar::kBundleMarkerLength + 1);

}  // namespace

namespace quillmar {

std::string installed_bundle_marker() {
  std::string text(kBundleMarkerLength, '\0');
  for (size_t i = 0; i < kBundleMarkerLength; ++i) text[i] = marker[i];
  return text;
}

}  // namespace quillmar
