// The launcher's compiled-in context: its one window entry for the configured game host, and
// the construction of the whole context at start-up.
#pragma once

#include <string>
#include <string_view>

#include "app/launch_settings.h"
#include "commands/context.h"
#include "support/result.h"

namespace quillmar {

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

// Builds the compiled-in context with the main window opening `settings.game_url` and the access
// tables judging `settings.game_host` as the game's; fails only if a text does not parse.
Result<ApplicationContext> build_context(const LaunchSettings& settings);
// The same with the shipped launcher's settings.
Result<ApplicationContext> build_context();

}  // namespace quillmar
