// The window's requests against a scripted window manager: it answers when the test says so,
// adjusts or ignores requests, and the clock moves only when the test moves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window_requests.h"

namespace quillmar::platform {
namespace {

using Clock = WindowRequests::Clock;
using std::chrono::milliseconds;

// Records what reaches it; answers nothing by itself. Its frame is 8 px on the sides and bottom
// and 30 px on top.
class ScriptedManager final : public WindowRequests::Manager {
 public:
  PhysicalSize resize(PhysicalSize inner) override {
    log.push_back("resize " + std::to_string(inner.width) + "x" + std::to_string(inner.height));
    return inner;
  }
  PhysicalPosition move(PhysicalPosition at) override {
    log.push_back("move " + std::to_string(at.x) + "," + std::to_string(at.y));
    return at;
  }
  void set_fullscreen(bool on, const Rect&) override {
    log.push_back(on ? "fullscreen" : "unfullscreen");
  }
  void set_maximized(bool on) override { log.push_back(on ? "maximize" : "unmaximize"); }
  std::vector<std::string> take() { return std::exchange(log, {}); }
  std::vector<std::string> log;
};

constexpr PhysicalSize kExtra{16, 38};
const Rect kScreen{{0, 0}, {1920, 1080}};

WindowRequests::Shown windowed(PhysicalPosition at, PhysicalSize inner) {
  return {Rect{at, {inner.width + kExtra.width, inner.height + kExtra.height}}, inner, false,
          false};
}
WindowRequests::Shown fullscreen() {
  return {kScreen, kScreen.size, true, false};
}

// Centres the frame on the screen.
std::optional<PhysicalPosition> centre(const Rect& frame) {
  return PhysicalPosition{static_cast<int32_t>((1920 - int64_t{frame.size.width}) / 2),
                          static_cast<int32_t>((1080 - int64_t{frame.size.height}) / 2)};
}

class WindowRequestsTest : public ::testing::Test {
 protected:
  Clock::time_point t{};
  ScriptedManager wm;
};

TEST_F(WindowRequestsTest, ACentringAfterAResizeIsComputedFromTheConfirmedNewSize) {
  WindowRequests requests(wm, windowed({100, 100}, {1280, 720}));
  requests.set_inner_size({1000, 600}, t);
  requests.place(centre, t);
  // The centring waits for the window manager's answer to the resize.
  EXPECT_EQ(wm.take(), std::vector<std::string>{"resize 1000x600"});
  EXPECT_EQ(requests.confirmed().inner, (PhysicalSize{1280, 720})) << "answers what is shown";
  requests.shown(windowed({100, 100}, {1000, 600}), t + milliseconds(30));
  EXPECT_EQ(wm.take(), std::vector<std::string>{"move 452,221"});
  requests.shown(windowed({452, 221}, {1000, 600}), t + milliseconds(60));
  EXPECT_TRUE(requests.settled());
}

TEST_F(WindowRequestsTest, RequestsMadeInFullScreenAreWhatTheWindowGetsBack) {
  struct Case {
    const char* name;
    std::function<void(WindowRequests&)> in_fullscreen;
    std::vector<std::string> on_leaving;  // after the window manager ended full screen
  };
  for (const Case& c : std::vector<Case>{
           {"nothing: the placement from before",
            [](WindowRequests&) {},
            {"resize 1280x720", "move 100,100"}},
           {"a size",
            [&](WindowRequests& r) {
              r.set_inner_size({800, 600}, t);
            },
            {"resize 800x600", "move 100,100"}},
           {"a size, then centred on it",
            [&](WindowRequests& r) {
              r.set_inner_size({800, 600}, t);
              r.place(centre, t);
            },
            {"resize 800x600", "move 552,221"}},
       }) {
    WindowRequests requests(wm, windowed({100, 100}, {1280, 720}));
    requests.set_fullscreen(true, t);
    requests.shown(fullscreen(), t);
    wm.take();
    c.in_fullscreen(requests);
    EXPECT_TRUE(wm.take().empty()) << c.name << ": nothing reaches a full-screen window";
    requests.set_fullscreen(false, t);
    EXPECT_EQ(wm.take(), std::vector<std::string>{"unfullscreen"}) << c.name;
    // The window manager gives back what it remembers; the launcher's placement follows.
    requests.shown(windowed({0, 0}, {1280, 720}), t);
    EXPECT_EQ(wm.take(), c.on_leaving) << c.name;
  }
}

TEST_F(WindowRequestsTest, APlacementSavedBeforeFullScreenNeverUndoesALaterRequest) {
  WindowRequests requests(wm, fullscreen());
  requests.open_fullscreen({1280, 720}, t);
  wm.take();
  // Posted together: leave full screen, resize, centre.
  requests.set_fullscreen(false, t);
  requests.set_inner_size({1000, 600}, t);
  requests.place(centre, t);
  EXPECT_EQ(wm.take(), std::vector<std::string>{"unfullscreen"});
  requests.shown(windowed({0, 0}, {1280, 720}), t + milliseconds(10));
  // The size it opened with (shown already; the window manager chose where), then the later
  // requests, in order.
  EXPECT_EQ(wm.take(), (std::vector<std::string>{"resize 1280x720", "resize 1000x600"}));
  requests.shown(windowed({0, 0}, {1000, 600}), t + milliseconds(30));
  EXPECT_EQ(wm.take(), std::vector<std::string>{"move 452,221"});
  requests.shown(windowed({452, 221}, {1000, 600}), t + milliseconds(40));
  EXPECT_TRUE(requests.settled());
}

TEST_F(WindowRequestsTest, AnUnansweredRequestIsGivenUpAndTheWindowTellsWhatItShows) {
  WindowRequests requests(wm, windowed({100, 100}, {1280, 720}));
  requests.set_inner_size({5000, 5000}, t);
  requests.set_outer_position({10, 10}, t);
  EXPECT_EQ(wm.take(), std::vector<std::string>{"resize 5000x5000"});
  // The window manager keeps the window smaller than asked (adjusted): not the request's size.
  requests.shown(windowed({100, 100}, {1904, 1042}), t + milliseconds(20));
  EXPECT_EQ(requests.confirmed().inner, (PhysicalSize{1904, 1042}));
  EXPECT_EQ(requests.deadline(), t + WindowRequests::kAnswerTimeout);
  requests.tick(t + WindowRequests::kAnswerTimeout - milliseconds(1));
  EXPECT_TRUE(wm.take().empty());
  requests.tick(t + WindowRequests::kAnswerTimeout);
  EXPECT_EQ(wm.take(), std::vector<std::string>{"move 10,10"});
}

TEST_F(WindowRequestsTest, ARequestForWhatIsShownAlreadyWaitsForNothing) {
  WindowRequests requests(wm, windowed({100, 100}, {1280, 720}));
  requests.set_inner_size({1280, 720}, t);
  requests.set_outer_position({100, 100}, t);
  requests.set_fullscreen(false, t);
  requests.set_maximized(false, t);
  EXPECT_EQ(wm.take(), (std::vector<std::string>{"resize 1280x720", "move 100,100"}));
  EXPECT_TRUE(requests.settled());
}

TEST_F(WindowRequestsTest, AMaximisedWindowIsRestoredFirstAndCentredByItsMaximisedFrame) {
  auto maximised = windowed({0, 0}, {1904, 1042});
  maximised.maximized = true;
  WindowRequests requests(wm, maximised);
  requests.place(centre, t);
  EXPECT_EQ(wm.take(), std::vector<std::string>{"unmaximize"});
  requests.shown(windowed({100, 100}, {1280, 720}), t);
  // Placed by the size it had while maximised, as the centring was asked of that window.
  EXPECT_EQ(wm.take(), std::vector<std::string>{"move 0,0"});

  requests.shown(maximised, t);
  requests.set_inner_size({800, 600}, t);
  EXPECT_EQ(wm.take(), std::vector<std::string>{"unmaximize"});
  requests.shown(windowed({100, 100}, {1280, 720}), t);
  EXPECT_EQ(wm.take(), std::vector<std::string>{"resize 800x600"});
}

}  // namespace
}  // namespace quillmar::platform
