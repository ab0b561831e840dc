#include "app/startup.h"

#include <pthread.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "app/application.h"
#include "app/builder.h"
#include "app/builtin_groups.h"
#include "app/fatal.h"
#include "support/z85.h"

namespace quillmar {
namespace {

struct ContextJob {
  const StartupSeams* seams;
  const LaunchSettings* settings;
  std::optional<Result<ApplicationContext>> result;
};

void* construct_context(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->result.emplace(job->seams->build_context(*job->settings));
  } catch (const std::exception& e) {
    job->result.emplace(make_error(e.what()));
  }
  return nullptr;
}

}  // namespace

Result<std::string> make_invoke_key(platform::Platform& platform) {
  std::array<uint8_t, 16> bytes{};
  if (auto r = platform.random_bytes(bytes); !r)
    return make_error("failed to draw the invoke key: " + r.message());
  return z85_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<ApplicationContext> build_context_on_large_stack(const StartupSeams& seams,
                                                        const LaunchSettings& settings) {
  ContextJob job{&seams, &settings, std::nullopt};
  int err = 0;
  pthread_t thread{};
  if (seams.fail_thread_creation) {
    err = seams.fail_thread_creation();
  } else {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    err = pthread_attr_setstacksize(&attr, kContextStackSize);
    if (err == 0) err = pthread_create(&thread, &attr, construct_context, &job);
    pthread_attr_destroy(&attr);
  }
  if (err != 0) {
    return make_error(fmt::format("unable to create thread with 8MiB stack: {} (os error {})",
                                  std::strerror(err), err));
  }
  // The name tells what the thread is for in a debugger or `top -H` (15 characters at most).
  pthread_setname_np(thread, "gen-app-context");
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result) {
    std::string why = job.result ? job.result->message() : "no result";
    return make_error(
        fmt::format("context construction failed: {}\n"
                    "the generated application context failed during its creation",
                    why));
  }
  return std::move(*job.result);
}

namespace {

// The start-up steps in their order; every failure among them is fatal.
int run_steps(platform::Platform& platform, const LaunchSettings& settings,
              const StartupSeams& seams) {
  Builder builder;
  builder.launch = settings;
  auto key = make_invoke_key(platform);
  if (!key) {
    report_fatal(key.message());
    return kFatalExitStatus;
  }
  builder.invoke_key = std::move(*key);
  builder.add_plugin(make_opener_plugin());
  builder.command_handler = make_app_command_handler();

  auto context = build_context_on_large_stack(seams, settings);
  if (!context) {
    report_fatal(context.message());
    return kFatalExitStatus;
  }

  Application app(platform, std::move(*context), std::move(builder));
  for (auto& group : make_builtin_groups(app.events())) {
    if (auto registered = app.register_group(std::move(group)); !registered) {
      report_fatal("Failed to setup app: " + registered.message());
      return kFatalExitStatus;
    }
  }

  // One launcher at a time: a second start shows the running one's window and ends.
  auto primary = platform.become_primary_instance(app.context().config.identifier,
                                                  [&app] { app.show_windows(); });
  if (!primary) {
    // Not fatal: the profile lock below still keeps two engines off one profile.
    report_fatal("quillmar: " + primary.message());
  } else if (!*primary) {
    report_fatal("quillmar: already running; its window was brought to the front");
    return 0;
  }
  // Two web engines on one profile can corrupt its databases. Without a session bus the
  // running launcher cannot be reached, and this one ends without a window of its own. Without
  // a web engine no profile is opened, and none is made: setup shows the missing-runtime dialog.
  const std::string profile = platform.webview_runtime_available() ? app.profile_dir() : "";
  if (!profile.empty()) {
    auto locked = platform.lock_profile(profile);
    if (!locked) {
      report_fatal("Failed to setup app: failed to create webview: " + locked.message());
      return kFatalExitStatus;
    }
    if (!*locked) {
      report_fatal("quillmar: another launcher is already running with the profile folder " +
                   profile + "; not starting a second one");
      return 0;
    }
  }
  bool posted = platform.loop().post([&] {
    Result<void> ok;
    try {
      ok = app.setup();
    } catch (const std::exception& e) {
      ok = make_error(e.what());
    }
    if (!ok) {
      report_fatal("Failed to setup app: " + ok.message());
      platform.loop().quit(kFatalExitStatus);
    }
  });
  if (!posted) {
    report_fatal("error while running the application: the event loop is not running");
    return kFatalExitStatus;
  }
  return platform.loop().run();
}

}  // namespace

int run_launcher(platform::Platform& platform, const LaunchSettings& settings,
                 const StartupSeams& seams) {
  return run_reporting_failures([&] { return run_steps(platform, settings, seams); });
}

int run_launcher(platform::Platform& platform, const StartupSeams& seams) {
  return run_launcher(platform, shipped_launch_settings(), seams);
}

int launch(const std::function<Result<std::unique_ptr<platform::Platform>>()>& make_platform) {
  install_fatal_terminate_handler();
  return run_reporting_failures([&] {
    auto platform = make_platform();
    if (!platform) {
      report_fatal("error while running the application: " + platform.message());
      return kFatalExitStatus;
    }
    return run_launcher(**platform);
  });
}

}  // namespace quillmar
