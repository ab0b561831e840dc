// Start-up, run and exit on the in-memory platform: the exit statuses, the fatal paths and the
// compiled-in context.
#include <gtest/gtest.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <system_error>

#include "app/build_settings.h"
#include "app/compiled_context.h"
#include "app/fatal.h"
#include "app/startup.h"
#include "platform/os_random.h"
#include "platform/profile_lock.h"
#include "platform/sim/sim_platform.h"
#include "platform/target_system.h"
#include "support/z85.h"

namespace quillmar {
namespace {

using platform::sim::SimPlatform;

// A test's own folder, removed when the fixture goes.
struct TestFolder {
  // The random number keeps apart runs that share the temp folder, and the test name keeps apart
  // tests within one run. current_test_info() is null when no test is running, so a TestFolder may
  // only be built while one runs, as it is here as a member of the fixture.
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("quillmar-startup-" + std::to_string(std::random_device()()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Clears the path but makes nothing, so a test that needs the folder itself has to create it
  // first, as FailuresBeforeTheLoopRunsEndWith101AndTheirMessage does.
  TestFolder() { std::filesystem::remove_all(path); }
  ~TestFolder() {
    // The error_code overload is needed because a destructor is noexcept by default: a throwing
    // remove_all would end the whole test program. This way a file still held open shows up as a
    // failure of the test that left it.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    EXPECT_FALSE(ec) << path << ": " << ec.message();
  }
};

class StartupTest : public ::testing::Test {
 protected:
  // Neither folder exists when a test begins, so a test that later finds one knows that its own
  // steps or the launcher made it.
  void SetUp() override {
    sim_.data_dir = (dir_ / "data").string();
    sim_.cache_dir = (dir_ / "cache").string();
  }

  // Closes the main window as a user would, once setup has run.
  void close_main_after_setup() {
    // The outer task is queued before run_launcher is even called. The inner one is queued only
    // once the loop is turning, so it lands behind the work that start-up queued before that.
    sim_.loop().post([this] {
      sim_.loop().post([this] {
        // ASSERT_NE leaves only this lambda, not the test. saw_window_ then stays false, which is
        // why tests check it after the run.
        ASSERT_NE(sim_.window("main"), nullptr);
        saw_window_ = true;
        sim_.window("main")->user_clicks_close();
      });
    });
  }

  // Declared before the platform so that it goes after it: the platform holds the profile lock
  // inside the folder until it is destroyed, and Windows deletes no file that is held open.
  TestFolder folder_;
  // Short name for folder_.path. Members are initialised in declaration order, so it stays below
  // folder_.
  const std::filesystem::path& dir_ = folder_.path;
  SimPlatform sim_;
  // Tells a real start from the other ways to end with 0: a second start, or a profile in use,
  // also returns 0 but opens no window.
  bool saw_window_ = false;
};

TEST_F(StartupTest, NormalStartThenCloseExitsZeroAndMakesTheProfileFolder) {
  close_main_after_setup();
  EXPECT_EQ(run_launcher(sim_), 0);
  EXPECT_TRUE(saw_window_);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "data" / "com.quillmar.launcher"));
}

// The profile holds the player's logins and cookies and the cache what the game stored: no other
// user may read either, including a profile an earlier version made open. (Windows keeps the
// user's local application data private by its own rights; POSIX modes are checked here.)
TEST_F(StartupTest, TheProfileAndCacheFoldersAreThePlayersAlone) {
  namespace fs = std::filesystem;
  const fs::path profile = dir_ / "data" / "com.quillmar.launcher";
  const fs::path cache = dir_ / "cache" / "com.quillmar.launcher";
  // The profile is made beforehand and opened to everybody (mode 0777), so the launcher has to
  // tighten a folder it finds. The cache folder is left absent, so the same run also covers one it
  // has to make.
  fs::create_directories(profile);
  fs::permissions(profile, fs::perms::all, fs::perm_options::replace);
  close_main_after_setup();
  EXPECT_EQ(run_launcher(sim_), 0);
  ASSERT_TRUE(fs::is_directory(profile));
  ASSERT_TRUE(fs::is_directory(cache));
#ifndef _WIN32
  // owner_all is mode 0700. Comparing for equality means that a single group or other bit left
  // over from the 0777 above fails the test.
  EXPECT_EQ(fs::status(profile).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(cache).permissions(), fs::perms::owner_all);
#endif
}

// The checks run in a task inside the loop, because run_launcher returns only after the window has
// been closed. The last step of the task closes it and so lets the run end.
TEST_F(StartupTest, MainWindowIsBuiltFromItsEntry) {
  sim_.loop().post([this] {
    sim_.loop().post([this] {
      auto* w = sim_.window("main");
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->desc().title, "Quillmar");
      EXPECT_TRUE(w->is_fullscreen());
      EXPECT_EQ(w->desc().width, 1280);
      EXPECT_EQ(w->desc().height, 720);
      // 32 by 32 pixels at four bytes each, 4096 bytes in all: the size CarriesTheCompiledInValues
      // expects of the default icon.
      EXPECT_EQ(w->desc().icon_rgba.size(), 32u * 32u * 4u);
      EXPECT_EQ(w->webview_spec().url, game_url(build_settings::game_host));
      EXPECT_EQ(w->webview_spec().profile_dir, (dir_ / "data" / "com.quillmar.launcher").string());
      // Leaving full screen gives the 1280 by 720 client area (scale 1 here).
      w->set_fullscreen(false);
      EXPECT_EQ(w->inner_size(), (platform::PhysicalSize{1280, 720}));
      w->user_clicks_close();
    });
  });
  EXPECT_EQ(run_launcher(sim_), 0);
}

TEST_F(StartupTest, ThreadCreationFailureIsFatal) {
  StartupSeams seams;
  // The seam returns an errno value in place of starting the thread. EAGAIN is what pthread_create
  // gives when the system lacks the resources for another one.
  seams.fail_thread_creation = [] { return EAGAIN; };
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_launcher(sim_, seams), 101);
  std::string err = testing::internal::GetCapturedStderr();
  // rfind with position 0 can only match at the very start, so a result of 0 means "begins with".
  // The text after the colon is left open, as the system's wording for the error differs between
  // platforms.
  EXPECT_EQ(err.rfind("unable to create thread with 8MiB stack: ", 0), 0u) << err;
  EXPECT_EQ(sim_.window("main"), nullptr);
}

TEST_F(StartupTest, ContextConstructionFailureIsFatalAndCreatesNoWindow) {
  StartupSeams seams;
  seams.build_context = [](const LaunchSettings&) -> Result<ApplicationContext> {
    return make_error("bad pattern");
  };
  bool any_window = false;
  // Samples the window from within the loop, should the loop run at all. When the failure ends the
  // run earlier, the task is not executed and any_window keeps its false.
  sim_.loop().post([&] { any_window = sim_.window("main") != nullptr; });
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_launcher(sim_, seams), 101);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("bad pattern"), std::string::npos) << err;
  EXPECT_NE(err.find("the generated application context failed during its creation"),
            std::string::npos);
  EXPECT_FALSE(any_window);
}

TEST_F(StartupTest, ContextIsBuiltOnAnEightMebibyteStack) {
  size_t stack = 0;
  StartupSeams seams;
  // Measures the stack of whichever thread calls the builder, then hands over to the real
  // build_context so that the result is still a usable context. If the seam were not called, stack
  // would stay 0 and the comparison below would fail.
  seams.build_context = [&stack](const LaunchSettings& settings) {
#ifdef _WIN32
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);  // the thread's reserved stack
    stack = high - low;
#else
    pthread_attr_t attr;
    // A GNU extension that reads the attributes of the running thread. A freshly initialised
    // pthread_attr_t would give only the default size, not the one this thread was started with.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
#endif
    return build_context(settings);
  };
  ASSERT_TRUE(build_context_on_large_stack(seams).ok());
  EXPECT_EQ(stack, kContextStackSize);
  // 8 * 1024 * 1024 = 8388608, the 8MiB named in the message of ThreadCreationFailureIsFatal.
  EXPECT_EQ(kContextStackSize, 8388608u);
}

TEST_F(StartupTest, WindowCreationFailureIsFatal) {
  sim_.window_creation_failure = "failed to create window";
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_launcher(sim_), 101);
  // Compares the whole of stderr, so a second report or a stray line of output fails the test as
  // well.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Failed to setup app: failed to create window\n");
}

TEST_F(StartupTest, MissingRuntimeShowsTheDialogOnceThenExits101) {
  sim_.runtime_available = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_launcher(sim_), 101);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Failed to setup app: runtime error: Could not find the webview runtime, make sure it "
            "is installed\n");
  // A counter rather than a flag, so that a dialog shown twice is noticed.
  EXPECT_EQ(sim_.missing_runtime_dialogs, 1);
  EXPECT_EQ(sim_.window("main"), nullptr);
  // No engine opens a profile, so none is made (nor locked) for nothing.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data"));
}

TEST_F(StartupTest, FailuresBeforeTheLoopRunsEndWith101AndTheirMessage) {
  // A regular file where the profile's parent folder should be: the folder cannot be made.
  std::filesystem::create_directories(dir_);
  { std::ofstream(dir_ / "not-a-folder") << "x"; }
  struct Case {
    const char* name;
    std::function<void(SimPlatform&)> arrange;
    std::string message_start;
  };
  // The folder the launcher will try to make, as quoted in its message. Only the start of the
  // message is compared, because what follows the last colon is the reason for the failure.
  const std::string profile = (dir_ / "not-a-folder" / "com.quillmar.launcher").string();
  for (const Case& c : std::vector<Case>{
           {"profile folder cannot be made",
            [&](SimPlatform& sim) { sim.data_dir = (dir_ / "not-a-folder").string(); },
            "Failed to setup app: failed to create webview: " + profile + ": "},
           {"exception while creating the window",
            [](SimPlatform& sim) { sim.window_creation_exception = "out of window handles"; },
            "Failed to setup app: out of window handles"},
       }) {
    // Each case gets its own platform, so a failure arranged for one row cannot leak into the
    // next. The folders are copied first and arrange runs last, which lets the first row replace
    // data_dir.
    SimPlatform sim;
    sim.data_dir = sim_.data_dir;
    sim.cache_dir = sim_.cache_dir;
    c.arrange(sim);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_launcher(sim), kFatalExitStatus) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(c.message_start, 0), 0u) << c.name << ": " << err;
    EXPECT_EQ(sim.window("main"), nullptr) << c.name;
  }
}

TEST_F(StartupTest, ASecondStartShowsTheRunningWindowAndEndsWithZero) {
  // Another launcher holds the session's instance: it is asked to show itself.
  sim_.other_instance_running = true;
  testing::internal::CaptureStderr();
  // Finding another instance is not a failure: the run ends with 0 after one activation was sent,
  // and the note on stderr is what tells it from a normal exit.
  EXPECT_EQ(run_launcher(sim_), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("already running"), std::string::npos);
  EXPECT_EQ(sim_.activations_sent, 1);
  EXPECT_EQ(sim_.window("main"), nullptr);
}

TEST_F(StartupTest, TheRunningLauncherComesToTheFrontWhenStartedAgain) {
  // -1 means that the innermost task did not run, which differs from 0, a window that was not
  // presented.
  int presented = -1;
  sim_.loop().post([this, &presented] {
    // The first two levels wait for the window as close_main_after_setup does. The third, queued
    // after second_start(), lets the work which that call queued run before the window is looked
    // at.
    sim_.loop().post([this, &presented] {
      auto* w = sim_.window("main");
      ASSERT_NE(w, nullptr);
      // Puts the window into the opposite of both expected states, so the checks below see a
      // change and not the state it started in.
      w->minimized = true;
      w->focused = false;
      sim_.second_start();
      sim_.loop().post([this, w, &presented] {
        // Copied out while the window is still open, so that the check after run_launcher need not
        // touch w.
        presented = w->presented;
        EXPECT_TRUE(w->focused);
        EXPECT_FALSE(w->minimized);
        w->user_clicks_close();
      });
    });
  });
  EXPECT_EQ(run_launcher(sim_), 0);
  EXPECT_EQ(presented, 1);
  EXPECT_EQ(sim_.instance_id, "com.quillmar.launcher");
}

TEST_F(StartupTest, AProfileInUseByAnotherLauncherIsNeverShared) {
  // Without a session bus every start is its own instance: the profile lock decides.
  auto held = platform::ProfileLock::take((dir_ / "data" / "com.quillmar.launcher").string());
  ASSERT_TRUE(held.ok() && held->has_value());
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_launcher(sim_), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "another launcher is already running with the profile folder"),
            std::string::npos);
  EXPECT_EQ(sim_.window("main"), nullptr);
  // Once the other one has gone, a start proceeds.
  held->reset();
  close_main_after_setup();
  EXPECT_EQ(run_launcher(sim_), 0);
  EXPECT_TRUE(saw_window_);
}

TEST(FatalReport, AnExceptionEscapingTheRunIsReportedWith101) {
  testing::internal::CaptureStderr();
  // The lambda needs its explicit int: a body that only throws would otherwise be deduced to
  // return void.
  EXPECT_EQ(run_reporting_failures([]() -> int { throw std::runtime_error("bad state"); }), 101);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error while running the application: bad state\n");
  // A run that does not throw has its own status passed through unchanged.
  EXPECT_EQ(run_reporting_failures([] { return 0; }), 0);
}

TEST(FatalReportDeathTest, TerminateEndsWith101AndTheReport) {
  // The block runs in a child process, so neither the installed handler nor the exit touches the
  // other tests. ExitedWithCode asks for an ordinary exit, so ending by abort's signal would not
  // pass.
  EXPECT_EXIT(
      {
        install_fatal_terminate_handler();
        // As when an exception meets a C library's frame: terminate with it in flight.
        try {
          throw std::runtime_error("lost in a callback");
        } catch (...) {
          // Called inside the handler on purpose: the exception is still current there, so the
          // terminate handler can get at its text.
          std::terminate();
        }
      },
      ::testing::ExitedWithCode(101),
      "error while running the application: uncaught failure: lost in a callback");
}

TEST_F(StartupTest, RandomSourceFailureIsFatal) {
  // Lets the platform's random source fail with this text, which must reach the report.
  sim_.random_failure = "no entropy";
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_launcher(sim_), 101);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no entropy"), std::string::npos);
}

// Z85 writes four bytes as five characters, so the 16 random bytes of a key become 16 / 4 * 5 = 20
// characters. Decoding must give the 16 back.
TEST(InvokeKey, IsTwentyZ85CharactersAndNewEachTime) {
  SimPlatform sim;
  auto a = make_invoke_key(sim);
  auto b = make_invoke_key(sim);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->size(), 20u);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(z85_decode(*a)->size(), 16u);
}

TEST(InvokeKey, OperatingSystemSourceDrawsDifferentBytes) {
  // Both arrays start as zeros, so a source that reported success without writing anything would
  // leave them equal and fail. Two real draws agree by chance once in 2^128.
  std::array<uint8_t, 16> a{}, b{};
  ASSERT_TRUE(platform::os_random_bytes(a).ok());
  ASSERT_TRUE(platform::os_random_bytes(b).ok());
  EXPECT_NE(a, b);
}

TEST(Context, CarriesTheCompiledInValues) {
  auto ctx = build_context();
  ASSERT_TRUE(ctx.ok());
  const AppConfig& c = ctx->config;
  EXPECT_EQ(c.product_name, "Quillmar");
  EXPECT_EQ(c.identifier, "com.quillmar.launcher");
  // Has to be an ASSERT, since the next line takes the first element.
  ASSERT_EQ(c.windows.size(), 1u);
  const WindowConfig& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.fullscreen);
  EXPECT_EQ(w.url, game_url(build_settings::game_host));
  // The host is put in as given, port included, ahead of the fixed page and query.
  EXPECT_EQ(game_url("127.0.0.1:8443"), "https://127.0.0.1:8443/QUILLMAR.html?mp=1");
  EXPECT_FALSE(c.dev_server_url.has_value());
  EXPECT_FALSE(c.csp.has_value());
  EXPECT_FALSE(c.freeze_prototype);
  EXPECT_TRUE(c.global_api);
  EXPECT_FALSE(c.webview_runtime.is_fixed());
  EXPECT_EQ(ctx->package_info.version, (SemVer{0, 1, 0, "", ""}));
  EXPECT_EQ(ctx->package_info.version.to_string(), "0.1.0");
  EXPECT_EQ(ctx->pattern, "brownfield");
  EXPECT_EQ(ctx->default_window_icon.rgba.size(), 4096u);
}

TEST(Context, WindowAddressesAreParsedWhenTheContextIsBuilt) {
  // The front end's origin: Windows' engine serves custom schemes as http://<scheme>.localhost.
  const std::string local =
      platform::kTargetIsWindows ? "http://shell.localhost" : "shell://localhost";
  struct Case {
    const char* url;
    std::optional<std::string> resolved;  // absent: refused
  };
  // The second row shows the normalising: the host is lowercased, 443 is dropped as the default
  // port of https, and "/a/.." cancels out. Text without a scheme is taken as a path on the local
  // origin, with or without a leading slash. A space inside a host is refused.
  for (const Case& c : std::vector<Case>{
           {"https://play.quillmar.com/QUILLMAR.html?mp=1",
            "https://play.quillmar.com/QUILLMAR.html?mp=1"},
           {"https://Play.Quillmar.COM:443/a/../QUILLMAR.html?mp=1",
            "https://play.quillmar.com/QUILLMAR.html?mp=1"},
           {"index.html", local + "/index.html"},
           {"/settings/audio", local + "/settings/audio"},
           {"https://exa mple.com/", std::nullopt},
           {"", std::nullopt},
       }) {
    auto resolved = resolve_window_url(c.url);
    EXPECT_EQ(resolved.ok(), c.resolved.has_value()) << c.url;
    // Compares only when both sides hold an address. A mismatch between them was already recorded
    // by the line above, and reading an absent value would be undefined.
    if (resolved && c.resolved) {
      EXPECT_EQ(*resolved, *c.resolved) << c.url;
    }
  }
}

TEST(SemVer, ParsesStrictly) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Numbers may not have leading zeros, neither in the version (01.1.0) nor in a numeric
  // pre-release part (1.2.3-01). All three numbers are required, a "v" prefix is refused, and a
  // hyphen must be followed by something.
  for (const Case& c : {Case{"0.1.0", true}, Case{"1.2.3-rc.1+build.5", true},
                        Case{"01.1.0", false}, Case{"1.2", false}, Case{"1.2.3-01", false},
                        Case{"v1.2.3", false}, Case{"1.2.3-", false}, Case{"", false}}) {
    EXPECT_EQ(parse_semver(c.text).ok(), c.ok) << c.text;
  }
  // Printing gives back the parsed text, with the pre-release and build parts in their places.
  EXPECT_EQ(parse_semver("1.2.3-rc.1+build.5")->to_string(), "1.2.3-rc.1+build.5");
}

}  // namespace
}  // namespace quillmar
