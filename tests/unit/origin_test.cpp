// Telling the launcher's own pages from remote ones, in both platform flavours, and the remote
// URL patterns of the game site.
#include <gtest/gtest.h>

#include "app/capabilities.h"
#include "commands/origin.h"
#include "commands/platform_traits.h"
#include "commands/remote_pattern.h"
#include "platform/target_system.h"

namespace quillmar {
namespace {

struct OriginCase {
  std::string url;
  bool local;
};

void expect_origins(const OriginTest& test, const std::vector<OriginCase>& cases) {
  for (const auto& c : cases) {
    auto url = parse_url(c.url);
    ASSERT_TRUE(url.ok()) << c.url;
    EXPECT_EQ(test.is_local(*url), c.local) << c.url;
    EXPECT_EQ(test.classify(*url).is_local(), c.local) << c.url;
  }
}

TEST(OriginTest, WindowsFlavourWithoutDevServer) {
  OriginTest test(LocalOriginRule::SchemeSubdomain, kCustomSchemes, std::nullopt);
  expect_origins(test, {
                           {"http://shell.localhost/", true},
                           {"http://shell.localhost/index.html?x#y", true},
                           {"https://shell.localhost/", true},
                           {"http://SHELL.localhost/", true},       // hosts are canonical
                           {"http://shell.localhost:8080/", true},  // the host test ignores ports
                           {"http://ipc.localhost/", true},         // a registered scheme
                           {"https://ipc.localhost/", true},
                           {"http://asset.localhost/", false},  // not registered
                           {"http://a.shell.localhost/", false},
                           {"http://shell.localhost.evil.com/", false},
                           {"http://localhost/", false},
                           {"http://127.0.0.1/", false},
                           {"http://[::1]/", false},
                           {"shell://localhost/", false},  // not a scheme on this platform
                           {"ws://shell.localhost/", false},
                           {"file:///C:/game/index.html", false},
                           {"data:text/html,hi", false},
                           {"https://play.quillmar.com/QUILLMAR.html?mp=1", false},
                       });
}

TEST(OriginTest, WindowsFlavourWithDevServer) {
  OriginTest test(LocalOriginRule::SchemeSubdomain, kCustomSchemes,
                  *parse_url("http://localhost:1420/"));
  expect_origins(test, {
                           {"http://localhost:1420/", true},
                           {"http://localhost:1420/deep/page?q#h", true},
                           {"http://localhost:1421/", false},
                           {"https://localhost:1420/", false},
                           {"http://127.0.0.1:1420/", false},
                           {"http://shell.localhost/", true},  // the front end stays local
                       });
}

TEST(OriginTest, LinuxFlavour) {
  OriginTest test(LocalOriginRule::CustomScheme, kCustomSchemes, std::nullopt);
  expect_origins(test, {
                           {"shell://localhost/", true},
                           {"shell://localhost/index.html?x#y", true},
                           {"ipc://localhost/", true},
                           {"shell://localhost:9/", true},
                           {"shell://LOCALHOST/", false},  // opaque hosts keep their case
                           {"shell://other/", false},
                           {"shell:///index.html", false},
                           {"shell:localhost", false},
                           {"asset://localhost/", false},
                           {"http://localhost/", false},
                           {"http://shell.localhost/", false},  // only a host name here
                           {"https://shell.localhost/", false},
                           {"https://play.quillmar.com/QUILLMAR.html?mp=1", false},
                       });
}

TEST(OriginTest, LinuxFlavourWithDevServer) {
  OriginTest test(LocalOriginRule::CustomScheme, kCustomSchemes,
                  *parse_url("http://localhost:1420"));
  expect_origins(test, {
                           {"http://localhost:1420/index.html", true},
                           {"http://localhost/", false},
                           {"shell://localhost/", true},
                       });
}

TEST(PlatformTraitsTest, BothFlavours) {
  EXPECT_EQ(linux_traits().os_name, "linux");
  EXPECT_EQ(linux_traits().custom_scheme_url("ipc"), "ipc://localhost");
  EXPECT_EQ(linux_traits().local_origin(), "shell://localhost");
  EXPECT_EQ(linux_traits().path_separator, '/');
  EXPECT_EQ(linux_traits().path_delimiter, ':');
  EXPECT_EQ(windows_traits().os_name, "windows");
  EXPECT_EQ(windows_traits().custom_scheme_url("ipc"), "http://ipc.localhost");
  EXPECT_EQ(windows_traits().custom_scheme_url("ipc", true), "https://ipc.localhost");
  EXPECT_EQ(windows_traits().local_origin(), "http://shell.localhost");
  EXPECT_EQ(windows_traits().path_separator, '\\');
  EXPECT_EQ(windows_traits().path_delimiter, ';');
  EXPECT_EQ(&platform_traits(), platform::kTargetIsWindows ? &windows_traits() : &linux_traits());
}

struct PatternCase {
  std::string page;
  bool matches;
};

// Checks the in-place comparison and the full matcher alike.
void expect_pattern(const std::string& source, const std::vector<PatternCase>& cases,
                    bool in_place = true) {
  auto pattern = RemotePattern::compile(source);
  ASSERT_TRUE(pattern.ok()) << source << ": " << pattern.message();
  EXPECT_EQ(pattern->source(), source);
  EXPECT_EQ(pattern->compares_in_place(), in_place) << source;
  for (const auto& c : cases) {
    auto url = parse_url(c.page);
    ASSERT_TRUE(url.ok()) << c.page;
    EXPECT_EQ(pattern->matches(*url), c.matches) << source << " against " << c.page;
    EXPECT_EQ(pattern->matches_by_matcher(*url), c.matches) << source << " against " << c.page;
  }
}

// Both game-site patterns admit any page of the site, and nothing else.
TEST(RemotePatternTest, GameSitePatterns) {
  const std::vector<PatternCase> cases = {
      {"https://play.quillmar.com/QUILLMAR.html?mp=1", true},
      {"https://play.quillmar.com", true},
      {"https://play.quillmar.com/", true},
      {"https://play.quillmar.com/a/b/c?x=1#frag", true},
      {"https://PLAY.Quillmar.com/", true},
      {"https://play.quillmar.com:443/", true},
      {"https://user:secret@play.quillmar.com/", true},
      {"https://play.quillmar.com:8443/", false},
      {"http://play.quillmar.com/QUILLMAR.html?mp=1", false},
      {"wss://play.quillmar.com/", false},
      {"https://www.play.quillmar.com/", false},
      {"https://play.quillmar.com.evil.example/", false},
      {"https://quillmar.com/", false},
      {"https://example.com/play.quillmar.com/", false},
  };
  expect_pattern(game_site_pages_pattern("play.quillmar.com"), cases);
  expect_pattern(game_site_origin_pattern("play.quillmar.com"), cases);
}

TEST(RemotePatternTest, GameHostWithPort) {
  const std::vector<PatternCase> cases = {
      {"https://127.0.0.1:8443/QUILLMAR.html?mp=1", true},
      {"https://127.0.0.1:8443", true},
      {"https://127.0.0.1/", false},
      {"https://127.0.0.1:8444/", false},
      {"http://127.0.0.1:8443/", false},
  };
  expect_pattern(game_site_pages_pattern("127.0.0.1:8443"), cases);
  expect_pattern(game_site_origin_pattern("127.0.0.1:8443"), cases);
}

// Patterns outside the simple forms go to the full matcher.
TEST(RemotePatternTest, OtherPatterns) {
  expect_pattern("https://*.quillmar.com/*",
                 {{"https://play.quillmar.com/x", true},
                  {"https://quillmar.com/x", false},
                  {"http://play.quillmar.com/x", false}},
                 false);
  expect_pattern("https://play.quillmar.com/game/*",
                 {{"https://play.quillmar.com/game/x", true},
                  {"https://play.quillmar.com/game/", true},
                  {"https://play.quillmar.com/other", false}},
                 false);
  expect_pattern("https://play.quillmar.com/QUILLMAR.html?mp=1",
                 {{"https://play.quillmar.com/QUILLMAR.html?mp=1", true},
                  {"https://play.quillmar.com/QUILLMAR.html?mp=2", false},
                  {"https://play.quillmar.com/QUILLMAR.html?mp=1#x", true}},
                 false);
  expect_pattern("http*://play.quillmar.com",
                 {{"https://play.quillmar.com/x", true},
                  {"http://play.quillmar.com/", true},
                  {"ws://play.quillmar.com/", false}},
                 true);
}

TEST(RemotePatternTest, BrokenSourcesDoNotCompile) {
  for (const char* source :
       {"", "play.quillmar.com", "https://exa mple.com/*", "https://{sub{.}}example.com/foo"}) {
    EXPECT_FALSE(RemotePattern::compile(source).ok()) << source;
  }
}

}  // namespace
}  // namespace quillmar
