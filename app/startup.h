// The launcher's entry: assemble the application, build the context on its own thread, run.
#pragma once

#include <functional>
#include <memory>

#include "app/compiled_context.h"
#include "app/fatal.h"
#include "platform/platform.h"

namespace quillmar {

inline constexpr size_t kContextStackSize = 8 * 1024 * 1024;

// Seams through which tests provoke the failures that cannot be provoked for real.
struct StartupSeams {
  std::function<Result<ApplicationContext>(const LaunchSettings&)> build_context =
      [](const LaunchSettings& settings) { return quillmar::build_context(settings); };
  // Replaces the thread's creation; answers the system's error number (0 for success).
  std::function<int()> fail_thread_creation;
};

// Runs the launcher on `platform` until the last window is gone; answers the exit status:
// 0, or 101 after a fatal failure (its message on standard error).
int run_launcher(platform::Platform& platform, const LaunchSettings& settings,
                 const StartupSeams& seams = {});
// The same with the shipped launcher's settings.
int run_launcher(platform::Platform& platform, const StartupSeams& seams = {});

// The program's entry on every system: makes the platform with `make_platform`, then runs the
// launcher on it. A platform that cannot be made, and anything that escapes, ends with 101.
int launch(const std::function<Result<std::unique_ptr<platform::Platform>>()>& make_platform);

// Draws the per-process invoke key: 16 random bytes, Z85-encoded to 20 characters.
Result<std::string> make_invoke_key(platform::Platform& platform);

// Builds the context on a thread with an 8 MiB stack and joins it at once.
Result<ApplicationContext> build_context_on_large_stack(
    const StartupSeams& seams, const LaunchSettings& settings = shipped_launch_settings());

}  // namespace quillmar
