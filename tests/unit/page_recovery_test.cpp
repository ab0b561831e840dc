// No dead screens, on the in-memory platform with its controlled clock: the error page, its
// automatic and manual retries, reloads after crashes, and the error page's narrow rule.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/compiled_context.h"
#include "app/error_page.h"
#include "app/page_recovery.h"
#include "platform/sim/sim_platform.h"

namespace quillmar {
namespace {

using namespace std::chrono_literals;
using platform::LoadFailure;
using platform::LoadFailureKind;
using platform::WebProcessEnd;

constexpr std::string_view kGame = "https://play.quillmar.com/QUILLMAR.html?mp=1";
const std::string kError(kErrorPageUrl);

class PageRecoveryTest : public ::testing::Test {
 protected:
  PageRecoveryTest() : app_(sim_, *build_context(), Builder{}) {}

  void SetUp() override {
    sim_.data_dir.clear();
    WindowConfig config;
    config.label = "main";
    config.url = std::string(kGame);
    ASSERT_TRUE(app_.create_window(config).ok());
    main_ = sim_.window("main");
    ASSERT_NE(main_, nullptr);
    main_->navigate(std::string(kGame));  // the game page is up
    testing::internal::CaptureStderr();
  }
  void TearDown() override { log_ = testing::internal::GetCapturedStderr(); }

  // The addresses loaded since the last look.
  std::vector<std::string> new_loads() {
    std::vector<std::string> out(main_->loads.begin() + seen_, main_->loads.end());
    seen_ = main_->loads.size();
    return out;
  }
  void refused() {
    main_->load_fails(
        {LoadFailureKind::ConnectionRefused, std::string(kGame), "Connection refused", 0});
  }
  // The web view commits what it was last asked to load.
  void commit_last() { main_->navigate(main_->loads.back()); }
  platform::SchemeResponse request(std::string method, std::string uri) {
    platform::SchemeRequest r;
    r.method = std::move(method);
    r.uri = std::move(uri);
    platform::SchemeResponse out;
    out.status = 0;
    main_->send_scheme_request("shell", std::move(r), [&](platform::SchemeResponse response) {
      out = std::move(response);
    });
    return out;
  }
  std::string error_page_text() {
    auto page = request("GET", kError);
    EXPECT_EQ(page.status, 200);
    return std::string(page.body.view());
  }
  PageRecovery& recovery() { return *app_.window("main")->recovery; }

  platform::sim::SimPlatform sim_;
  Application app_;
  platform::sim::SimWindow* main_ = nullptr;
  size_t seen_ = 0;
  std::string log_;
};

TEST_F(PageRecoveryTest, AFailedLoadShowsTheErrorPageWhichRetriesWithBackOff) {
  refused();
  EXPECT_EQ(new_loads(), std::vector<std::string>{kError});
  commit_last();
  EXPECT_NE(error_page_text().find("Trying again in 2 s"), std::string::npos);

  // Each failed attempt waits twice as long for the next.
  for (auto delay : {2000ms, 4000ms, 8000ms}) {
    sim_.sim_loop().advance(delay - 1ms);
    EXPECT_TRUE(new_loads().empty()) << delay.count();
    sim_.sim_loop().advance(1ms);
    EXPECT_EQ(new_loads(), std::vector<std::string>{std::string(kGame)}) << delay.count();
    refused();
    EXPECT_EQ(new_loads(), std::vector<std::string>{kError});
  }
  // The host is back: the game shows, and the next failure starts from 2 s again.
  sim_.sim_loop().advance(16000ms);
  commit_last();
  EXPECT_FALSE(recovery().showing_error());
  EXPECT_EQ(sim_.sim_loop().pending_timers(), 0u);
  refused();
  new_loads();
  sim_.sim_loop().advance(2000ms);
  EXPECT_EQ(new_loads(), std::vector<std::string>{std::string(kGame)});
}

TEST_F(PageRecoveryTest, TheNetworkComingBackRetriesAtOnce) {
  refused();
  new_loads();
  sim_.network_comes_back();
  sim_.sim_loop().run_pending();
  EXPECT_EQ(new_loads(), std::vector<std::string>{std::string(kGame)});
  // The attempt failed again; the network flaps within a second: no flood of loads.
  refused();
  new_loads();
  sim_.network_comes_back();
  sim_.sim_loop().run_pending();
  EXPECT_TRUE(new_loads().empty());
}

TEST_F(PageRecoveryTest, ALoadThatShowsNothingInTimeFails) {
  recovery().retry();  // the launcher loads the game again
  new_loads();
  sim_.sim_loop().advance(29999ms);
  EXPECT_TRUE(new_loads().empty());
  sim_.sim_loop().advance(1ms);
  EXPECT_EQ(new_loads(), std::vector<std::string>{kError});
  commit_last();
  EXPECT_NE(error_page_text().find("The game server is taking too long"), std::string::npos);
}

TEST_F(PageRecoveryTest, EachFailureIsExplainedInPlainWords) {
  struct Case {
    LoadFailure failure;
    std::string title;
  };
  for (const Case& c : std::vector<Case>{
           {{LoadFailureKind::HostNotFound, std::string(kGame), "Name or service not known", 0},
            "Can&#39;t find the game server"},
           {{LoadFailureKind::ConnectionRefused, std::string(kGame), "refused", 0},
            "The game server is not answering"},
           {{LoadFailureKind::Unreachable, std::string(kGame), "No route to host", 0},
            "Can&#39;t reach the game server"},
           {{LoadFailureKind::ServerError, std::string(kGame), "HTTP status 503", 503},
            "The game server has a problem"},
           {{LoadFailureKind::Tls, std::string(kGame), "<b>not trusted</b>", 0},
            "The connection is not secure"},
       }) {
    main_->load_fails(c.failure);
    commit_last();
    const std::string page = error_page_text();
    EXPECT_NE(page.find("<h1 id=\"error-title\">" + c.title + "</h1>"), std::string::npos) << page;
    EXPECT_NE(page.find("play.quillmar.com"), std::string::npos);
    // The engine's words are text, never markup.
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    // Retry and Quit, and no other way on (a bad certificate above all).
    EXPECT_NE(page.find("id=\"retry\""), std::string::npos);
    EXPECT_NE(page.find("id=\"quit\""), std::string::npos);
    size_t buttons = 0;
    for (size_t at = page.find("<button"); at != std::string::npos;
         at = page.find("<button", at + 1))
      ++buttons;
    EXPECT_EQ(buttons, 2u);
  }
}

TEST_F(PageRecoveryTest, ACrashedPageIsReloadedAFewTimesThenThePlayerDecides) {
  for (int i = 0; i < 3; ++i) {
    main_->web_process_gone(WebProcessEnd::Crashed);
    EXPECT_EQ(new_loads(), std::vector<std::string>{std::string(kGame)}) << i;
    commit_last();
    sim_.sim_loop().advance(1000ms);
  }
  main_->web_process_gone(WebProcessEnd::Crashed);
  EXPECT_EQ(new_loads(), std::vector<std::string>{kError});
  commit_last();
  EXPECT_NE(error_page_text().find("The game stopped unexpectedly"), std::string::npos);
  // No automatic attempt after crashes: a page that crashes would only crash again.
  sim_.sim_loop().advance(10min);
  EXPECT_TRUE(new_loads().empty());

  // The player's Retry reloads, and the count starts again.
  EXPECT_EQ(request("POST", kError + "retry").status, 204);
  sim_.sim_loop().run_pending();
  EXPECT_EQ(new_loads(), std::vector<std::string>{std::string(kGame)});
  commit_last();
  main_->web_process_gone(WebProcessEnd::Crashed);
  EXPECT_EQ(new_loads(), std::vector<std::string>{std::string(kGame)});
}

// Trying again after a failed load goes to the game's own address unless the failed page is on
// the game's origin: a page that sent the window to a dead host must not keep the player there.
TEST_F(PageRecoveryTest, TryingAgainGoesHomeUnlessTheFailedPageIsOnTheGamesOrigin) {
  const struct {
    const char* failed;
    std::string tried;
  } cases[] = {
      {"https://dead.example/trap.html", std::string(kGame)},
      {"http://play.quillmar.com/QUILLMAR.html", std::string(kGame)},  // another scheme
      {"https://play.quillmar.com:8443/x.html", std::string(kGame)},   // another port
      {"data:text/html,x", std::string(kGame)},                        // an opaque origin
      {"https://play.quillmar.com/level2.html", "https://play.quillmar.com/level2.html"},
  };
  for (const auto& c : cases) {
    // The three ways of trying again: by itself, when the network is back, and the player's.
    for (int way = 0; way < 3; ++way) {
      main_->load_fails({LoadFailureKind::ConnectionRefused, c.failed, "Connection refused", 0});
      new_loads();
      commit_last();
      if (way == 0) {
        sim_.sim_loop().advance(1min);
      } else if (way == 1) {
        sim_.network_comes_back();
        sim_.sim_loop().run_pending();
      } else {
        EXPECT_EQ(request("POST", kError + "retry").status, 204);
        sim_.sim_loop().run_pending();
      }
      const auto loads = new_loads();
      ASSERT_FALSE(loads.empty()) << c.failed << " " << way;
      EXPECT_EQ(loads.front(), c.tried) << c.failed << " " << way;
      commit_last();  // it loads: the next case starts from a working page
      sim_.sim_loop().advance(10min);
    }
  }
}

// The error page's own web process is reloaded under the same limits as the game's, each time
// with one line, and then left alone.
TEST_F(PageRecoveryTest, TheErrorPagesOwnProcessIsReloadedAFewTimesOnly) {
  refused();
  new_loads();
  commit_last();
  for (int i = 0; i < 3; ++i) {
    main_->web_process_gone(WebProcessEnd::Crashed);
    EXPECT_EQ(new_loads(), std::vector<std::string>{kError}) << i;
    commit_last();
    sim_.sim_loop().advance(100ms);  // well before the error page tries the game again
  }
  main_->web_process_gone(WebProcessEnd::Crashed);
  EXPECT_TRUE(new_loads().empty());
  const std::string log = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  EXPECT_NE(log.find("the web process of " + kError +
                     " crashed; loading the page again (3 of 3 "
                     "within 120 s)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("the web process of " + kError +
                     " crashed again, 4 times within 120 s; leaving the window empty"),
            std::string::npos)
      << log;
}

TEST_F(PageRecoveryTest, APageThatStopsAnsweringForLongIsEndedAndReloaded) {
  main_->responsiveness_changes(false);
  sim_.sim_loop().advance(10s);
  main_->responsiveness_changes(true);  // it came back in time
  sim_.sim_loop().advance(1min);
  EXPECT_EQ(main_->web_process_terminations, 0);

  main_->responsiveness_changes(false);
  sim_.sim_loop().advance(15s);
  EXPECT_EQ(main_->web_process_terminations, 1);
  EXPECT_EQ(new_loads(), std::vector<std::string>{std::string(kGame)});
}

TEST_F(PageRecoveryTest, QuitOnTheErrorPageClosesTheWindow) {
  refused();
  commit_last();
  EXPECT_EQ(request("POST", kError + "quit").status, 204);
  sim_.sim_loop().run_pending();
  // The window is gone (and with it the sim window), and the loop ends with 0.
  EXPECT_EQ(app_.window("main"), nullptr);
  EXPECT_EQ(sim_.sim_loop().run(), 0);
}

TEST_F(PageRecoveryTest, OnlyTheErrorPageItselfMayRetryOrQuit) {
  // The game page asks for the error page's actions: refused, nothing happens.
  EXPECT_EQ(request("POST", kError + "quit").status, 403);
  EXPECT_EQ(request("POST", kError + "retry").status, 403);
  sim_.sim_loop().run_pending();
  EXPECT_FALSE(main_->destroyed());
  EXPECT_TRUE(new_loads().empty());
  // Nor may it read the error page's files as another origin could read the front end's.
  EXPECT_EQ(request("GET", kError).headers.find("Access-Control-Allow-Origin"), nullptr);
}

TEST(ErrorPageRule, AcceptsTwoPostsFromTheErrorPageOnly) {
  struct Case {
    const char* name;
    std::string method, uri, webview_url;
    std::optional<std::string> origin;
    std::optional<ErrorPageAction> expected;
  };
  const std::string page = kError;
  for (const Case& c : std::vector<Case>{
           {"retry", "POST", page + "retry", page, std::nullopt, ErrorPageAction::Retry},
           {"quit", "POST", page + "quit", page, std::nullopt, ErrorPageAction::Quit},
           {"own origin header", "POST", page + "quit", page, "shell://error",
            ErrorPageAction::Quit},
           {"query is ignored", "POST", page + "retry?x=1", page, std::nullopt,
            ErrorPageAction::Retry},
           {"GET", "GET", page + "quit", page, std::nullopt, std::nullopt},
           {"another path", "POST", page + "quit/now", page, std::nullopt, std::nullopt},
           {"the front end's origin", "POST", "shell://localhost/quit", "shell://localhost/",
            std::nullopt, std::nullopt},
           {"web view shows the game", "POST", page + "quit", std::string(kGame), std::nullopt,
            std::nullopt},
           {"another origin's request", "POST", page + "quit", page, "https://play.quillmar.com",
            std::nullopt},
           {"look-alike host", "POST", "shell://errorx/quit", "shell://errorx/", std::nullopt,
            std::nullopt},
       }) {
    platform::SchemeRequest request;
    request.method = c.method;
    request.uri = c.uri;
    if (c.origin) request.headers.add("Origin", *c.origin);
    EXPECT_EQ(error_page_action(request, c.webview_url), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quillmar
