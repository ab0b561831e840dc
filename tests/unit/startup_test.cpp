// Start-up, run and exit on the in-memory platform: the exit statuses, the fatal paths and the
// compiled-in context.
#include <gtest/gtest.h>
#include <pthread.h>

#include <filesystem>

#include "app/build_settings.h"
#include "app/context.h"
#include "app/startup.h"
#include "platform/os_random.h"
#include "platform/sim/sim_platform.h"
#include "support/z85.h"

namespace quillmar {
namespace {

using platform::sim::SimPlatform;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quillmar-startup-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    sim_.data_dir = (dir_ / "data").string();
    sim_.cache_dir = (dir_ / "cache").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Closes the main window as a user would, once setup has run.
  void close_main_after_setup() {
    sim_.loop().post([this] {
      sim_.loop().post([this] {
        ASSERT_NE(sim_.window("main"), nullptr);
        saw_window_ = true;
        sim_.window("main")->user_clicks_close();
      });
    });
  }

  std::filesystem::path dir_;
  SimPlatform sim_;
  bool saw_window_ = false;
};

TEST_F(StartupTest, NormalStartThenCloseExitsZeroAndMakesTheProfileFolder) {
  close_main_after_setup();
  EXPECT_EQ(run_launcher(sim_), 0);
  EXPECT_TRUE(saw_window_);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "data" / "com.quillmar.launcher"));
}

TEST_F(StartupTest, MainWindowIsBuiltFromItsEntry) {
  sim_.loop().post([this] {
    sim_.loop().post([this] {
      auto* w = sim_.window("main");
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->desc().title, "Quillmar");
      EXPECT_TRUE(w->is_fullscreen());
      EXPECT_EQ(w->desc().width, 1280);
      EXPECT_EQ(w->desc().height, 720);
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
  seams.fail_thread_creation = [] { return EAGAIN; };
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_launcher(sim_, seams), 101);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("unable to create thread with 8MiB stack: ", 0), 0u) << err;
  EXPECT_EQ(sim_.window("main"), nullptr);
}

TEST_F(StartupTest, ContextConstructionFailureIsFatalAndCreatesNoWindow) {
  StartupSeams seams;
  seams.build_context = []() -> Result<ApplicationContext> { return make_error("bad pattern"); };
  bool any_window = false;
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
  seams.build_context = [&stack]() {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    return build_context();
  };
  ASSERT_TRUE(build_context_on_large_stack(seams).ok());
  EXPECT_EQ(stack, kContextStackSize);
  EXPECT_EQ(kContextStackSize, 8388608u);
}

TEST_F(StartupTest, WindowCreationFailureIsFatal) {
  sim_.window_creation_failure = "failed to create window";
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_launcher(sim_), 101);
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
  EXPECT_EQ(sim_.missing_runtime_dialogs, 1);
  EXPECT_EQ(sim_.window("main"), nullptr);
}

TEST_F(StartupTest, RandomSourceFailureIsFatal) {
  sim_.random_failure = "no entropy";
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_launcher(sim_), 101);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no entropy"), std::string::npos);
}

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
  ASSERT_EQ(c.windows.size(), 1u);
  const WindowConfig& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.fullscreen);
  EXPECT_EQ(w.url, game_url(build_settings::game_host));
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

TEST(SemVer, ParsesStrictly) {
  struct Case {
    const char* text;
    bool ok;
  };
  for (const Case& c : {Case{"0.1.0", true}, Case{"1.2.3-rc.1+build.5", true},
                        Case{"01.1.0", false}, Case{"1.2", false}, Case{"1.2.3-01", false},
                        Case{"v1.2.3", false}, Case{"1.2.3-", false}, Case{"", false}}) {
    EXPECT_EQ(parse_semver(c.text).ok(), c.ok) << c.text;
  }
  EXPECT_EQ(parse_semver("1.2.3-rc.1+build.5")->to_string(), "1.2.3-rc.1+build.5");
}

}  // namespace
}  // namespace quillmar
