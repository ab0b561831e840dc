/*
 * Reads and rewrites the marker that names the kind of installer. bundle_type_of() maps its last
 * three letters to a name, and rewrite_bundle_marker() replaces those letters inside a whole
 * binary.
 */
#include "operations/bundle_type.h"

#include <array>
#include <utility>

namespace quillmar {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kKinds{{
    {"DEB", "deb"},
    {"RPM", "rpm"},
    {"APP", "appimage"},
    {"MSI", "msi"},
    {"NSS", "nsis"},
}};

// Checks the form only, so letters missing from kKinds, such as UNK, pass too.
bool is_marker_kind(std::string_view text) {
  if (text.size() != 3) return false;
  for (char c : text) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

}  // namespace

std::optional<std::string_view> bundle_type_of(std::string_view marker) {
  if (marker.size() != kBundleMarkerLength || !marker.starts_with(kBundleMarkerStem)) {
    return std::nullopt;
  }
  // The stem has 24 characters, so the length check above leaves exactly three.
  const std::string_view kind = marker.substr(kBundleMarkerStem.size());
  for (const auto& [letters, name] : kKinds) {
    if (kind == letters) return name;
  }
  return std::nullopt;
}

Result<void> rewrite_bundle_marker(std::string& binary, std::string_view kind) {
  if (!is_marker_kind(kind)) return make_error("the kind must be three capital letters");
  size_t found = std::string::npos;
  int count = 0;
  for (size_t at = binary.find(kBundleMarkerStem); at != std::string::npos;
       at = binary.find(kBundleMarkerStem, at + 1)) {
    // The stem can also occur without a kind after it, as the text of kBundleMarkerStem itself
    // may; such a hit is not counted.
    if (!is_marker_kind(std::string_view(binary).substr(at + kBundleMarkerStem.size(), 3))) {
      continue;
    }
    found = at;
    ++count;
  }
  if (count != 1) {
    return make_error("expected one installation marker in the binary, found " +
                      std::to_string(count));
  }
  // Three letters replace three, so the size and every other offset stay as they were.
  binary.replace(found + kBundleMarkerStem.size(), 3, kind);
  return {};
}

}  // namespace quillmar
