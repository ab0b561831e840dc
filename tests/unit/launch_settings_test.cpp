// The development launcher's command line, and a start with its settings: the window opens the
// given address, the access tables judge that host as the game host, its certificate is
// trusted for that host alone and F12 opens the developer tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/launch_settings.h"
#include "app/startup.h"
#include "commands/access.h"
#include "platform/sim/sim_platform.h"
#include "support/url.h"

namespace quillmar {
namespace {

constexpr std::string_view kPem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";

class LaunchSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quillmar-launch-" + std::to_string(std::random_device()()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    // Written as bytes: a text stream would end the lines with CR LF on Windows.
    std::ofstream(dir_ / "cert.pem", std::ios::binary) << kPem;
    std::ofstream(dir_ / "key-only.pem", std::ios::binary) << "-----BEGIN PRIVATE KEY-----\nMIIB\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  Result<LaunchSettings> parse(std::vector<std::string> args) {
    for (auto& a : args) {
      if (a.starts_with("DIR/")) a = (dir_ / a.substr(4)).string();
    }
    std::vector<std::string_view> views(args.begin(), args.end());
    return dev_launch_settings(views);
  }

  std::filesystem::path dir_;
};

TEST_F(LaunchSettingsTest, AcceptedAddresses) {
  struct Case {
    std::vector<std::string> args;
    std::string url, host;
    bool cert;
  };
  const std::vector<Case> cases = {
      {{"--url", "https://localhost:8443/QUILLMAR.html?mp=1"},
       "https://localhost:8443/QUILLMAR.html?mp=1",
       "localhost:8443",
       false},
      // The default port is no part of the host the tables hold, as the browser drops it.
      {{"--url", "https://Game.Example:443/"}, "https://game.example/", "game.example", false},
      {{"--cert", "DIR/cert.pem", "--url", "https://127.0.0.1:9000"},
       "https://127.0.0.1:9000/",
       "127.0.0.1:9000",
       true},
  };
  for (const Case& c : cases) {
    auto settings = parse(c.args);
    ASSERT_TRUE(settings.ok()) << c.args[1] << ": " << settings.message();
    EXPECT_EQ(settings->game_url, c.url);
    EXPECT_EQ(settings->game_host, c.host);
    EXPECT_EQ(settings->trusted_cert_pem, c.cert ? std::string(kPem) : std::string());
    EXPECT_TRUE(settings->devtools_key);
  }
}

TEST_F(LaunchSettingsTest, RefusedCommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string message_start;
  };
  const std::vector<Case> cases = {
      {{}, "--url <address> is required"},
      {{"--url"}, "--url needs a value"},
      {{"--cert", "DIR/cert.pem"}, "--url <address> is required"},
      {{"--url", "https://a.test", "--url", "https://b.test"}, "--url is given twice"},
      {{"--verbose"}, "unknown argument `--verbose`"},
      {{"--url", "game.test/index.html"}, "`game.test/index.html` is not a URL"},
      {{"--url", "http://localhost:8080/"}, "`http://localhost:8080/` is not an https address"},
      {{"--url", "file:///tmp/game.html"}, "`file:///tmp/game.html` is not an https address"},
      {{"--url", "https://me:secret@game.test/"}, "`https://me:secret@game.test/` carries"},
      {{"--url", "https://[::1]:8443/"}, "`https://[::1]:8443/` has a host other than"},
      {{"--url", "https://ga*me.test/"}, "`https://ga*me.test/` has a host other than"},
      {{"--url", "https://game.test", "--cert", "DIR/missing.pem"}, "cannot read the certificate"},
      {{"--url", "https://game.test", "--cert", "DIR/"}, "cannot read the certificate"},
      {{"--url", "https://game.test", "--cert", "DIR/key-only.pem"}, "`"},
  };
  for (const Case& c : cases) {
    auto settings = parse(c.args);
    ASSERT_FALSE(settings.ok()) << testing::PrintToString(c.args);
    EXPECT_EQ(settings.message().rfind(c.message_start, 0), 0u)
        << testing::PrintToString(c.args) << ": " << settings.message();
  }
  auto no_pem = parse({"--url", "https://game.test", "--cert", "DIR/key-only.pem"});
  EXPECT_NE(no_pem.message().find("holds no PEM certificate"), std::string::npos);
}

TEST(TrustedCertHostTest, IsTheHostWithoutItsPort) {
  EXPECT_EQ(trusted_cert_host("localhost:8443"), "localhost");
  EXPECT_EQ(trusted_cert_host("127.0.0.1"), "127.0.0.1");
}

TEST(ShippedLaunchSettingsTest, HaveNoDeveloperTools) {
  EXPECT_FALSE(shipped_launch_settings().devtools_key);
}

TEST_F(LaunchSettingsTest, AStartWithTheSettingsOpensAndGrantsTheGivenHost) {
  auto settings =
      parse({"--url", "https://dev.game.test:8443/play.html", "--cert", "DIR/cert.pem"});
  ASSERT_TRUE(settings.ok()) << settings.message();
  platform::sim::SimPlatform sim;
  sim.data_dir = (dir_ / "data").string();
  sim.cache_dir = (dir_ / "cache").string();
  bool checked = false;
  sim.loop().post([&] {
    sim.loop().post([&] {
      auto* w = sim.window("main");
      ASSERT_NE(w, nullptr);
      const auto& desc = w->webview_spec();
      EXPECT_EQ(desc.url, "https://dev.game.test:8443/play.html");
      EXPECT_EQ(desc.trusted_cert_pem, kPem);
      EXPECT_EQ(desc.trusted_cert_host, "dev.game.test");
      EXPECT_TRUE(desc.devtools_key);
      checked = true;
      w->user_clicks_close();
    });
  });
  EXPECT_EQ(run_launcher(sim, *settings), 0);
  EXPECT_TRUE(checked);

  // The tables built for these settings grant the given host what they grant the game host,
  // and nothing to the build's own game host.
  auto context = build_context(*settings);
  ASSERT_TRUE(context.ok()) << context.message();
  const Authority& authority = *context->authority;
  struct Case {
    std::string key, page;
    bool granted;
  };
  const std::vector<Case> cases = {
      {"plugin:window|set_fullscreen", "https://dev.game.test:8443/play.html", true},
      {"plugin:window|center", "https://dev.game.test:8443/", true},
      {"plugin:window|title", "https://dev.game.test:8443/play.html", false},
      {"plugin:window|set_fullscreen", "https://dev.game.test/play.html", false},
      {"plugin:window|set_fullscreen", "http://dev.game.test:8443/play.html", false},
      {"plugin:window|set_fullscreen", "https://play.quillmar.com/QUILLMAR.html?mp=1", false},
  };
  for (const Case& c : cases) {
    auto page = parse_url(c.page);
    ASSERT_TRUE(page.ok());
    AccessMatches admitted;
    EXPECT_EQ(authority.permits(c.key, "main", "main", authority.classify(*page), admitted),
              c.granted)
        << c.key << " from " << c.page;
  }
}

}  // namespace
}  // namespace quillmar
