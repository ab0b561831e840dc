/*
 * Converts paths to and from UTF-8 text, with the branch chosen at compile time by the character
 * type the platform stores paths in. Wide names go through std::u8string, which std::filesystem
 * treats as UTF-8 whatever the system's narrow encoding is.
 */
#include "support/file_path.h"

#include <system_error>
#include <type_traits>

#include "support/utf8.h"

namespace quillmar {

namespace {
constexpr bool kWideNames = std::is_same_v<std::filesystem::path::value_type, wchar_t>;
}  // namespace

std::filesystem::path path_from_utf8(std::string_view text) {
  if constexpr (kWideNames) {
    const std::string valid = to_valid_utf8(text);
    return std::filesystem::path(std::u8string(valid.begin(), valid.end()));
  } else {
    return std::filesystem::path(std::string(text));
  }
}

Result<std::string> path_to_utf8(const std::filesystem::path& path) {
  if constexpr (kWideNames) {
    try {
      const std::u8string text = path.u8string();
      return std::string(text.begin(), text.end());
    } catch (const std::system_error& e) {
      // Turns the conversion's exception into a Result, so callers have one way to handle failure.
      return make_error(std::string("a path name has no UTF-8 form: ") + e.what());
    }
  } else {
    return path.string();  // the native bytes
  }
}

}  // namespace quillmar
