// Everything compiled into the launcher, built once at start-up and read-only afterwards.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/config.h"

namespace quillmar {

class Authority;
class AssetTable;

struct WindowIcon {
  std::string_view rgba;  // constant data in the executable, referenced, not copied
  uint32_t width = 0;
  uint32_t height = 0;
};

struct ApplicationContext {
  AppConfig config;
  std::shared_ptr<const AssetTable> assets;
  WindowIcon default_window_icon;
  PackageInfo package_info;
  std::string pattern = "brownfield";
  std::vector<std::string_view> global_api_scripts;
  std::shared_ptr<const Authority> authority;
};

// Whether the compiled-in configuration can be evaluated while the program is built: it needs a
// constant-evaluated std::string, which clang before 15 cannot do with this standard library.
// The GCC builds (every build that ships) check it.
#if !defined(__clang__) || __clang_major__ >= 15
#define QUILLMAR_CONSTEXPR_CONFIG 1
#define QUILLMAR_CONFIG_CONSTEXPR constexpr
#else
#define QUILLMAR_CONSTEXPR_CONFIG 0
#define QUILLMAR_CONFIG_CONSTEXPR
#endif

// The main window's address for the configured game host (inline: the header is included by
// many files, and the compilers without constexpr strings see a plain function).
inline QUILLMAR_CONFIG_CONSTEXPR std::string game_url(std::string_view game_host) {
  return "https://" + std::string(game_host) + "/QUILLMAR.html?mp=1";
}

// A window entry's address as the web view gets it: an absolute URL as standard parsing leaves
// it, or a path inside the local front end made absolute on the front end's origin. Fails for
// text that is neither.
Result<std::string> resolve_window_url(std::string_view url);

// Builds the compiled-in context; fails only if one of its constant texts does not parse.
Result<ApplicationContext> build_context();

}  // namespace quillmar
