// The window group on the in-memory platform: calls go through dispatch and the worker pool
// and reach the sim window through the main thread's queue, which the test thread runs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/builtin_groups.h"
#include "app/capabilities.h"
#include "commands/dispatch.h"
#include "operations/window.h"
#include "operations/window_geometry.h"
#include "operations_fixture.h"
#include "platform/sim/sim_platform.h"

namespace quillmar {
namespace {

using nlohmann::json;
using platform::MonitorInfo;
using platform::PhysicalPosition;
using platform::PhysicalSize;
using platform::Rect;
using testing::kGamePage;

// Commands are named without the prefix given to the base fixture. Tests set up the simulated
// platform through sim_ and main_, issue a command and compare its answer text or the window's
// state. After call() the answer can be read at once; after send() the test itself has to run the
// loop or wait for the worker.
class WindowOpsTest : public testing::OperationsFixture {
 protected:
  WindowOpsTest() : OperationsFixture("plugin:window|") {}
  // ASSERT_TRUE returns from the function it stands in, so it needs a void function, and a failure
  // here leaves just this one.
  void register_groups() override { ASSERT_TRUE(app_.register_group(make_window_group()).ok()); }

  // For commands that succeed without a result, whose answer is the JSON text null. The checks are
  // EXPECTs, so the calling test carries on after a mismatch.
  void expect_null(std::string_view command, json body = json::object()) {
    auto answer = call(command, std::move(body));
    EXPECT_FALSE(answer->failed()) << command << ": " << answer->text();
    EXPECT_EQ(answer->text(), "null") << command;
  }

  // Throws if there is no such monitor. The reference points into the list, so adding a monitor
  // may invalidate it; use it at once.
  MonitorInfo& monitor(size_t i) { return sim_.monitor_list.at(i); }

  // A second 1920x1080 display right of the first, with a dock at its top.
  void add_second_monitor() {
    sim_.monitor_list.push_back(
        MonitorInfo{"SIM-2", Rect{{1920, 0}, {1920, 1080}}, Rect{{1920, 40}, {1920, 1040}}, 1.0});
  }
};

// ---- target window and not-handled commands ----

TEST_F(WindowOpsTest, LabelChoosesTheTargetWindow) {
  struct Case {
    const char* name;
    json body;
    std::string answer;
  };
  // A label that is absent, null or empty means the main window. Other text must match exactly,
  // including case, and a value that is not text is an argument error rather than an unknown
  // window.
  const Case cases[] = {
      {"absent", json::object(), "\"Quillmar\""},
      {"null", {{"label", nullptr}}, "\"Quillmar\""},
      {"empty", {{"label", ""}}, "\"Quillmar\""},
      {"main", {{"label", "main"}}, "\"Quillmar\""},
      {"other", {{"label", "other"}}, "window not found"},
      {"Main", {{"label", "Main"}}, "window not found"},
      {"number",
       {{"label", 5}},
       "invalid args `label` for command `title`: invalid type: integer `5`, expected a borrowed "
       "string"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("title", c.body)->text(), c.answer) << c.name;
  }
}

TEST_F(WindowOpsTest, AnUnknownLabelChangesNothing) {
  const Rect before = main_->outer_rect();
  for (const char* command : {"set_size", "center", "set_fullscreen", "close", "destroy"}) {
    json body = {{"label", "other"}, {"value", true}};
    // set_size needs a well-formed size here; with the plain true it could be refused for its
    // argument before the label matters.
    if (std::string_view(command) == "set_size") {
      body["value"] = {{"Physical", {{"width", 100}, {"height", 100}}}};
    }
    EXPECT_EQ(call(command, body)->text(), "window not found") << command;
  }
  EXPECT_EQ(main_->outer_rect(), before);
  EXPECT_FALSE(main_->is_fullscreen());
  EXPECT_FALSE(main_->destroyed());
}

TEST_F(WindowOpsTest, ActivityNameAndSceneIdentifierAreNotHandledHere) {
  // The answer is the general one for an unknown command, so the group must not register these
  // names.
  EXPECT_EQ(call("activity_name")->text(), "Command activity_name not found");
  EXPECT_EQ(call("scene_identifier")->text(), "Command scene_identifier not found");
}

// ---- set_size ----

TEST_F(WindowOpsTest, SetSizeSetsTheClientAreaAndKeepsTheTopLeftCorner) {
  struct Case {
    const char* name;
    double scale;
    json value;
    PhysicalSize inner;
  };
  // Logical sizes are multiplied by the scale and then rounded: 801 * 1.25 = 1001.25 gives 1001,
  // and 2.5 at scale 1 gives 3. The expected size is the client area, without the frame.
  const Case cases[] = {
      {"physical", 1.0, {{"Physical", {{"width", 1280}, {"height", 720}}}}, {1280, 720}},
      {"physical array", 1.0, {{"Physical", {1000, 600}}}, {1000, 600}},
      {"logical at 1.5", 1.5, {{"Logical", {{"width", 1280}, {"height", 720}}}}, {1920, 1080}},
      {"logical rounds halves up", 1.0, {{"Logical", {1280.4, 720.6}}}, {1280, 721}},
      {"logical half", 1.0, {{"Logical", {0.5, 2.5}}}, {1, 3}},
      {"logical at 1.25", 1.25, {{"Logical", {{"width", 801}, {"height", 601}}}}, {1001, 751}},
  };
  for (const auto& c : cases) {
    monitor(0).scale_factor = c.scale;
    // Read again for each row, since what counts is that this one call leaves the corner in place.
    const PhysicalPosition corner = main_->outer_position();
    expect_null("set_size", {{"value", c.value}});
    EXPECT_EQ(main_->inner_size(), c.inner) << c.name;
    EXPECT_EQ(main_->outer_position(), corner) << c.name;
  }
}

TEST_F(WindowOpsTest, SetSizeRefusesBadSizesAndChangesNothing) {
  // Each refusal is this text followed by the row's reason, so the argument and command are named
  // even when the fault lies deep inside the value.
  const std::string prefix = "invalid args `value` for command `set_size`: ";
  struct Case {
    const char* name;
    json body;
    std::string reason;
  };
  // Physical sizes must be whole numbers that fit in 32 bits without a sign, and 4294967296 is the
  // first one too large. Logical sizes take fractions, but not numbers written as text. A missing
  // value and a null one give different reasons. In these braces a pair that starts with text
  // becomes an object entry, while plain numbers become an array.
  const Case cases[] = {
      {"negative width",
       {{"value", {{"Physical", {{"width", -1}, {"height", 720}}}}}},
       "invalid value: integer `-1`, expected u32"},
      {"fractional width",
       {{"value", {{"Physical", {{"width", 1.5}, {"height", 720}}}}}},
       "invalid type: floating point `1.5`, expected u32"},
      {"too wide",
       {{"value", {{"Physical", {{"width", 4294967296}, {"height", 720}}}}}},
       "invalid value: integer `4294967296`, expected u32"},
      {"unknown unit",
       {{"value", {{"Device", {{"width", 1}, {"height", 1}}}}}},
       "unknown variant `Device`, expected `Physical` or `Logical`"},
      {"no unit", {{"value", json::object()}}, "invalid type: map, expected map with a single key"},
      {"two units",
       {{"value", {{"Physical", {1, 1}}, {"Logical", {1, 1}}}}},
       "invalid type: map, expected map with a single key"},
      {"bare array", {{"value", {1280, 720}}}, "invalid type: sequence, expected enum Size"},
      {"short array",
       {{"value", {{"Logical", {1280}}}}},
       "invalid length 1, expected struct LogicalSize with 2 elements"},
      {"long array",
       {{"value", {{"Physical", {1, 2, 3}}}}},
       "invalid length 3, expected struct PhysicalSize with 2 elements"},
      {"missing height", {{"value", {{"Physical", {{"width", 1}}}}}}, "missing field `height`"},
      {"logical text",
       {{"value", {{"Logical", {{"width", "1"}, {"height", 1}}}}}},
       "invalid type: string \"1\", expected f64"},
      {"missing value", json::object(), "command set_size missing required key value"},
      {"null value", {{"value", nullptr}}, "invalid type: null, expected enum Size"},
  };
  const Rect before = main_->outer_rect();
  for (const auto& c : cases) {
    auto answer = call("set_size", c.body);
    EXPECT_TRUE(answer->failed()) << c.name;
    EXPECT_EQ(answer->text(), prefix + c.reason) << c.name;
  }
  // One comparison after the loop is enough: a row that had resized the window would show here.
  EXPECT_EQ(main_->outer_rect(), before);
}

TEST_F(WindowOpsTest, SetSizeLeavesTheMaximisedStateFirst) {
  // The size has to apply to the restored window. If the maximised state stayed, the window would
  // go on filling the work area.
  main_->set_maximized(true);
  expect_null("set_size", {{"value", {{"Physical", {1000, 600}}}}});
  EXPECT_FALSE(main_->is_maximized());
  EXPECT_EQ(main_->inner_size(), (PhysicalSize{1000, 600}));
}

// ---- center ----

TEST_F(WindowOpsTest, CenterUsesTheWorkAreaAndTheVisibleFrameHeight) {
  add_second_monitor();
  struct Case {
    const char* name;
    int32_t invisible_border;
    Rect outer;
    PhysicalPosition expected;
  };
  // The position is the work area's corner plus half of the space left, with the invisible border
  // taken off the height: (1920 - 1280) / 2 = 320 and (1040 - 720) / 2 = 160. Halves are cut
  // towards zero, so (1040 - 1101) / 2 = -30.5 gives -30, not -31. The window at x 1500 has 420
  // pixels on the first monitor and 860 on the second, so the second one counts.
  const Case cases[] = {
      // No invisible border: the outer rectangle is what shows.
      {"1280x720", 0, {{26, 23}, {1280, 720}}, {320, 160}},
      // The 7-pixel invisible bottom border does not count for the height; it does count for
      // the width, which is always the outer one.
      {"visible frame", 7, {{26, 23}, {1280, 727}}, {320, 160}},
      {"odd sizes truncate", 0, {{0, 0}, {1281, 721}}, {319, 159}},
      {"larger than the area", 0, {{5, 5}, {1921, 1101}}, {0, -30}},
      {"second monitor", 0, {{2000, 100}, {1280, 720}}, {1920 + 320, 40 + 160}},
      {"mostly on the second", 0, {{1500, 100}, {1280, 720}}, {1920 + 320, 40 + 160}},
      {"on no monitor: nearest", 0, {{5000, 3000}, {1280, 720}}, {1920 + 320, 40 + 160}},
      {"left of everything", 0, {{-3000, 0}, {1280, 720}}, {320, 160}},
  };
  for (const auto& c : cases) {
    sim_.frame.invisible = c.invisible_border;
    main_->set_outer_rect(c.outer);
    expect_null("center");
    EXPECT_EQ(main_->outer_position(), c.expected) << c.name;
    // Centring must only move the window; its size stays what the row set.
    EXPECT_EQ(main_->outer_size(), c.outer.size) << c.name;
  }
}

TEST_F(WindowOpsTest, CenterFallsBackToTheWholeMonitorWithoutAWorkArea) {
  // An empty rectangle stands for an unknown work area. The full height then counts, (1080 - 720)
  // / 2 = 180, where the work area would have given 160.
  monitor(0).work_area = Rect{};
  sim_.frame.invisible = 0;
  main_->set_outer_rect(Rect{{0, 0}, {1280, 720}});
  expect_null("center");
  EXPECT_EQ(main_->outer_position(), (PhysicalPosition{320, 180}));
}

TEST_F(WindowOpsTest, CenterOnAMaximisedWindowRestoresItAndPlacesItByItsMaximisedSize) {
  main_->set_outer_rect(Rect{{26, 23}, {1296, 759}});
  main_->set_maximized(true);
  // A maximised window fills the work area, not the whole monitor; the expected position below is
  // worked out from this rectangle.
  ASSERT_EQ(main_->outer_rect(), (Rect{{0, 0}, {1920, 1040}}));
  // The window is measured before it is restored. The visible height is 1033, and (1040 - 1033) /
  // 2 = 3.5 is cut to 3, so the smaller restored window does not end up in the middle.
  expect_null("center");
  EXPECT_FALSE(main_->is_maximized());
  // While maximised: width 1920, visible height 1040 - 7.
  EXPECT_EQ(main_->outer_position(), (PhysicalPosition{0, 3}));
  EXPECT_EQ(main_->outer_size(), (PhysicalSize{1296, 759}));
}

TEST_F(WindowOpsTest, ResizeThenCenterIsCentredByTheNewSize) {
  // As a page does: await set_size, then center. Both go through the worker pool; the main
  // thread runs requests as they come.
  sim_.frame.invisible = 0;
  auto sized = send("set_size", {{"value", {{"Physical", {1000, 600}}}}}, kGamePage);
  // The second call must not be sent before the first is answered: calls run on a pool of workers,
  // and centring could otherwise measure the old size.
  ASSERT_TRUE(sim_.sim_loop().run_until([&] { return sized->count() > 0; }));
  auto centred = send("center", json::object(), kGamePage);
  ASSERT_TRUE(sim_.sim_loop().run_until([&] { return centred->count() > 0; }));
  // Runs whatever is still queued on the main thread before the geometry is read.
  sim_.sim_loop().run_pending();
  EXPECT_EQ(sized->text(), "null");
  EXPECT_EQ(centred->text(), "null");
  const auto& f = sim_.frame;
  // The command sets the client area, so the frame's edges are added to get the outer size. With
  // edges of 8 left, right and bottom and 31 on top, 1000x600 becomes 1016x639, and the corner is
  // at 452, 200.
  const PhysicalSize outer{1000u + f.left + f.right, 600u + f.top + f.bottom};
  // The sizes are unsigned, so without the casts a window larger than the area would wrap round to
  // a huge number instead of going negative.
  EXPECT_EQ(main_->outer_rect(),
            (Rect{{(1920 - int32_t(outer.width)) / 2, (1040 - int32_t(outer.height)) / 2}, outer}));
}

TEST_F(WindowOpsTest, RequestsReachASlowWindowManagerOneAtATimeInTheOrderPosted) {
  sim_.frame.invisible = 0;
  // From here on, requests to the window are held until the test calls window_manager_acts().
  main_->window_manager_waits = true;
  const Rect before = main_->outer_rect();
  // Both commands answer null although nothing has been applied yet: an answer means that the
  // request was accepted, not that the window has changed.
  expect_null("set_size", {{"value", {{"Physical", {1000, 600}}}}});
  expect_null("center");
  // Nothing confirmed yet: the window tells what it shows, and the centring waits its turn.
  EXPECT_EQ(main_->outer_rect(), before);
  // Only the resize is out. The centring is kept back on the program's side and does not count as
  // held.
  EXPECT_EQ(main_->window_manager_held(), 1u);
  main_->window_manager_acts();
  EXPECT_EQ(main_->inner_size(), (PhysicalSize{1000, 600}));
  EXPECT_EQ(main_->outer_position(), before.position);
  // The second step applies the centring, and the position below fits the new size. It therefore
  // cannot have been worked out when the command came in, while the window still had its old size.
  main_->window_manager_acts();
  const auto& f = sim_.frame;
  const PhysicalSize outer{1000u + f.left + f.right, 600u + f.top + f.bottom};
  EXPECT_EQ(main_->outer_rect(),
            (Rect{{(1920 - int32_t(outer.width)) / 2, (1040 - int32_t(outer.height)) / 2}, outer}));
}

TEST_F(WindowOpsTest, ARequestTheWindowManagerNeverAnswersIsGivenUpOnTheLoopClock) {
  main_->window_manager_waits = true;
  expect_null("set_size", {{"value", {{"Physical", {1000, 600}}}}});
  // A direct call on the window joins the same line of requests as the commands do, so it too
  // waits behind the unanswered resize.
  main_->set_outer_position({40, 50});
  ASSERT_EQ(main_->window_manager_held(), 1u);
  // The limit is exactly 1000 milliseconds of the loop's clock. The two steps test both sides of
  // it without any real waiting.
  sim_.sim_loop().advance(std::chrono::milliseconds(999));
  EXPECT_EQ(main_->window_manager_held(), 1u);
  sim_.sim_loop().advance(std::chrono::milliseconds(1));
  EXPECT_EQ(main_->window_manager_held(), 2u) << "the move goes out without the answer";
  // Although two requests are held by now, one call is enough for the move to show.
  main_->window_manager_acts();
  EXPECT_EQ(main_->outer_position(), (PhysicalPosition{40, 50}));
}

// ---- full screen, maximise, close ----

TEST_F(WindowOpsTest, FullScreenAndBackRestoresPlacementAndFrame) {
  add_second_monitor();
  struct Case {
    const char* name;
    Rect outer;
    Rect covered;
  };
  // Full screen covers the whole monitor that the window is on, not its work area: on the second
  // one it starts at y 0, although the dock takes the top 40 pixels.
  const Case cases[] = {
      {"first monitor", {{100, 50}, {1296, 759}}, {{0, 0}, {1920, 1080}}},
      {"second monitor", {{2000, 60}, {1296, 759}}, {{1920, 0}, {1920, 1080}}},
  };
  for (const auto& c : cases) {
    main_->set_outer_rect(c.outer);
    // Checked at the end as well as the outer rectangle. If the frame did not come back, the same
    // outer rectangle would have a larger client area.
    const PhysicalSize inner = main_->inner_size();
    expect_null("set_fullscreen", {{"value", true}});
    EXPECT_TRUE(main_->is_fullscreen()) << c.name;
    EXPECT_FALSE(main_->is_decorated()) << c.name;
    EXPECT_EQ(main_->outer_rect(), c.covered) << c.name;
    expect_null("set_fullscreen", {{"value", false}});
    EXPECT_FALSE(main_->is_fullscreen()) << c.name;
    EXPECT_TRUE(main_->is_decorated()) << c.name;
    EXPECT_EQ(main_->outer_rect(), c.outer) << c.name;
    EXPECT_EQ(main_->inner_size(), inner) << c.name;
  }
}

TEST_F(WindowOpsTest, ASizeAndCentringInFullScreenAreWhatTheWindowGetsBack) {
  sim_.frame.invisible = 0;
  main_->set_outer_rect(Rect{{100, 50}, {1296, 759}});
  expect_null("set_fullscreen", {{"value", true}});
  // Both requests are accepted in full screen but must not disturb it; they are kept for when the
  // window leaves it.
  expect_null("set_size", {{"value", {{"Physical", {1000, 600}}}}});
  expect_null("center");
  EXPECT_EQ(main_->outer_rect(), (Rect{{0, 0}, {1920, 1080}})) << "still full screen";
  // The window manager gives back the placement from before; the later requests win.
  expect_null("set_fullscreen", {{"value", false}});
  const auto& f = sim_.frame;
  const PhysicalSize outer{1000u + f.left + f.right, 600u + f.top + f.bottom};
  // Neither the old corner 100, 50 nor the old size 1296x759 may reappear, and the centring has to
  // use the size asked for in full screen.
  EXPECT_EQ(main_->outer_rect(),
            (Rect{{(1920 - int32_t(outer.width)) / 2, (1040 - int32_t(outer.height)) / 2}, outer}));
}

// F11 and Alt+Enter, left unhandled by the page, toggle full screen as set_fullscreen does; other
// keys and other modifiers leave the window as it is.
TEST_F(WindowOpsTest, FullScreenKeysTheGameLeftUnhandledToggleIt) {
  using platform::UnhandledKey;
  const Rect outer{{100, 50}, {1296, 759}};
  main_->set_outer_rect(outer);
  struct Case {
    const char* name;
    // After the key's name come the flags for Alt, Ctrl, Shift and Super, in that order, as the
    // row names show. Flags left out mean not pressed.
    UnhandledKey key;
    bool toggles;
  };
  const Case cases[] = {
      {"F11", {"F11"}, true},
      {"Alt+Enter", {"Enter", true}, true},
      {"Enter", {"Enter"}, false},
      {"Ctrl+Alt+Enter", {"Enter", true, true}, false},
      {"Alt+Shift+Enter", {"Enter", true, false, true}, false},
      {"Alt+F11", {"F11", true}, false},
      {"Shift+F11", {"F11", false, false, true}, false},
      {"Super+F11", {"F11", false, false, false, true}, false},
      {"F12", {"F12"}, false},
      {"Alt+a", {"a", true}, false},
  };
  for (const auto& c : cases) {
    main_->leave_key(c.key);
    EXPECT_EQ(main_->is_fullscreen(), c.toggles) << c.name;
    // The second press brings a toggling key back to the start, so each row begins with a normal
    // window. For the other keys it checks once more that nothing happens.
    main_->leave_key(c.key);
    EXPECT_FALSE(main_->is_fullscreen()) << c.name;
    EXPECT_EQ(main_->outer_rect(), outer) << c.name << ": the placement comes back";
  }
}

// The desktop's idle inhibitor is held while the game is in front and full screen, or plays
// sound, and let go otherwise; the desktop hears each change once.
TEST_F(WindowOpsTest, TheDesktopStaysAwakeWhileTheGameIsInFrontInFullScreenOrPlaysSound) {
  struct Step {
    const char* name;
    std::function<void()> act;
    bool awake;
  };
  // The steps build on each other and must stay in this order. Sound counts on its own: the window
  // is still minimised when it plays again, and the desktop stays awake. Closing while sound plays
  // must let the inhibitor go, or it would outlive the window.
  const Step steps[] = {
      {"full screen, in front",
       [&] {
         expect_null("set_fullscreen", {{"value", true}});
       },
       true},
      {"behind another window", [&] { main_->change_focus(false); }, false},
      {"in front again", [&] { main_->change_focus(true); }, true},
      {"minimised", [&] { main_->menus().minimize(); }, false},
      {"brought back", [&] { main_->present(); }, true},
      {"out of full screen",
       [&] {
         expect_null("set_fullscreen", {{"value", false}});
       },
       false},
      {"playing sound", [&] { main_->play_media(true); }, true},
      {"minimised while playing", [&] { main_->menus().minimize(); }, true},
      {"silent", [&] { main_->play_media(false); }, false},
      {"playing again", [&] { main_->play_media(true); }, true},
      {"closed", [&] { main_->destroy(); }, false},
  };
  std::vector<bool> expected;
  for (const auto& step : steps) {
    step.act();
    // A state is added only when it differs from the last one. At the start the desktop is not
    // held awake, so a first entry must be true. The step "minimised while playing" adds nothing,
    // and the eleven steps give ten entries.
    if (expected.empty() ? step.awake : expected.back() != step.awake) {
      expected.push_back(step.awake);
    }
    EXPECT_EQ(sim_.sim_desktop().awake_requests(), expected) << step.name;
  }
}

TEST_F(WindowOpsTest, SetFullscreenWantsABoolean) {
  // Text is not converted to a boolean, and a missing value has a message of its own. Neither
  // refused call may touch the window.
  EXPECT_EQ(call("set_fullscreen", {{"value", "yes"}})->text(),
            "invalid args `value` for command `set_fullscreen`: invalid type: string \"yes\", "
            "expected a boolean");
  EXPECT_EQ(call("set_fullscreen")->text(),
            "invalid args `value` for command `set_fullscreen`: command set_fullscreen missing "
            "required key value");
  EXPECT_FALSE(main_->is_fullscreen());
}

TEST_F(WindowOpsTest, ToggleMaximizeFlipsOnlyResizableWindows) {
  const Rect before = main_->outer_rect();
  expect_null("internal_toggle_maximize");
  EXPECT_TRUE(main_->is_maximized());
  expect_null("internal_toggle_maximize");
  EXPECT_FALSE(main_->is_maximized());
  EXPECT_EQ(main_->outer_rect(), before);

  // A window that cannot be resized still gets the answer null; the command simply does nothing.
  main_->set_resizable(false);
  expect_null("internal_toggle_maximize");
  EXPECT_FALSE(main_->is_maximized());
  EXPECT_EQ(main_->outer_rect(), before);
}

TEST_F(WindowOpsTest, CloseFromTheGamePageClosesTheWindowAndEndsTheLoop) {
  auto answer = send("close", json::object(), kGamePage);
  ASSERT_TRUE(sim_.sim_loop().run_until([&] { return answer->count() > 0; }));
  EXPECT_EQ(answer->text(), "null");
  // The answer comes back to the page first, and the rest of the closing may still be queued, so
  // the queue is run before the window is looked up.
  sim_.sim_loop().run_pending();
  EXPECT_EQ(app_.window("main"), nullptr);
  EXPECT_TRUE(sim_.sim_loop().ended());
  // Running a loop that has already ended returns straight away with exit code 0.
  EXPECT_EQ(sim_.loop().run(), 0);
}

TEST_F(WindowOpsTest, DestroyClosesTheWindowAtOnce) {
  expect_null("destroy");
  // Unlike after close, the queue needs no further run here before the window is gone.
  EXPECT_EQ(app_.window("main"), nullptr);
  EXPECT_TRUE(sim_.sim_loop().ended());
}

// ---- read-only facts ----

TEST_F(WindowOpsTest, WindowFactsAreAnsweredAsRecords) {
  main_->set_outer_rect(Rect{{-10, 20}, {1296, 759}});
  main_->theme_value = platform::Theme::Dark;
  struct Case {
    const char* command;
    std::string answer;
  };
  // The inner values follow from the frame: -10 + 8 = -2 and 20 + 31 = 51 for the corner, 1296 -
  // 16 = 1280 and 759 - 39 = 720 for the size. The scale is a floating point number and keeps its
  // ".0", while pixel counts are integers.
  const Case cases[] = {
      {"scale_factor", "1.0"},
      {"inner_position", R"({"x":-2,"y":51})"},
      {"outer_position", R"({"x":-10,"y":20})"},
      {"inner_size", R"({"width":1280,"height":720})"},
      {"outer_size", R"({"width":1296,"height":759})"},
      {"is_fullscreen", "false"},
      {"is_decorated", "true"},
      {"is_resizable", "true"},
      {"is_visible", "true"},
      {"title", "\"Quillmar\""},
      {"theme", "\"dark\""},
      {"get_all_windows", R"(["main"])"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.command)->text(), c.answer) << c.command;
}

TEST_F(WindowOpsTest, MonitorsAreRecordsWithTheirKeysInOrder) {
  add_second_monitor();
  // A monitor without a name and a scale that is not a number must both appear as null, since JSON
  // has no way to write NaN.
  monitor(1).name.reset();
  monitor(1).scale_factor = std::numeric_limits<double>::quiet_NaN();
  // Compared as text rather than parsed, because the order of the keys matters: the monitor has
  // size before position, and its work area has position before size.
  const std::string first =
      R"({"name":"SIM-1","size":{"width":1920,"height":1080},"position":{"x":0,"y":0},)"
      R"("workArea":{"position":{"x":0,"y":0},"size":{"width":1920,"height":1040}},"scaleFactor":1.0})";
  const std::string second =
      R"({"name":null,"size":{"width":1920,"height":1080},"position":{"x":1920,"y":0},)"
      R"("workArea":{"position":{"x":1920,"y":40},"size":{"width":1920,"height":1040}},"scaleFactor":null})";
  EXPECT_EQ(call("available_monitors")->text(), "[" + first + "," + second + "]");
  EXPECT_EQ(call("primary_monitor")->text(), first);
  EXPECT_EQ(call("current_monitor")->text(), first);
  main_->set_outer_rect(Rect{{1500, 0}, {1280, 720}});  // mostly on the second
  EXPECT_EQ(call("current_monitor")->text(), second);
  // The window's scale is that of the monitor it is now on, here the NaN set above.
  EXPECT_EQ(call("scale_factor")->text(), "null");
  main_->set_outer_rect(Rect{{9000, 9000}, {10, 10}});  // on none: the nearest
  EXPECT_EQ(call("current_monitor")->text(), second);

  // Having no monitors is not an error: the list is empty and single monitors are null. A failed
  // lookup, by contrast, is a runtime error.
  sim_.monitor_list.clear();
  EXPECT_EQ(call("available_monitors")->text(), "[]");
  EXPECT_EQ(call("primary_monitor")->text(), "null");
  EXPECT_EQ(call("current_monitor")->text(), "null");
}

TEST_F(WindowOpsTest, MonitorFromPointTruncatesAndClamps) {
  add_second_monitor();
  struct Case {
    const char* name;
    // Kept as JSON so that rows can pass both integers and fractions to the command.
    json x, y;
    std::optional<std::string> monitor;  // absent: null
  };
  // Coordinates are cut towards zero before the lookup, so -0.9 becomes 0 and is inside, while -1
  // is outside. A right edge belongs to the next monitor: 1919.9 is on the first and 1920 on the
  // second. Unlike current_monitor, a point on no monitor gives null and not the nearest one.
  const Case cases[] = {
      {"inside", 10, 10, "SIM-1"},
      {"10.9 is 10", 10.9, 0, "SIM-1"},
      {"1919.9 is 1919", 1919.9, 0, "SIM-1"},
      {"1920 is the second", 1920, 5, "SIM-2"},
      {"-0.9 is 0", -0.9, -0.5, "SIM-1"},
      {"-1 is outside", -1, 0, std::nullopt},
      {"far away", 100000, 100000, std::nullopt},
      {"beyond 32 bits clamps", 1e12, 0, std::nullopt},
      {"below 32 bits clamps", -1e12, -1e12, std::nullopt},
  };
  for (const auto& c : cases) {
    auto answer = call("monitor_from_point", {{"x", c.x}, {"y", c.y}});
    ASSERT_FALSE(answer->failed()) << c.name << ": " << answer->text();
    const json monitor = json::parse(answer->text());
    if (c.monitor) {
      EXPECT_EQ(monitor.value("name", ""), *c.monitor) << c.name;
    } else {
      EXPECT_TRUE(monitor.is_null()) << c.name;
    }
  }
  // A display reaching the top of the 32-bit range shows the clamping.
  sim_.monitor_list.push_back(
      MonitorInfo{"EDGE", Rect{{2147483000, 0}, {648, 10}}, Rect{{2147483000, 0}, {648, 10}}, 1.0});
  // 1e12 is clamped to 2147483647, the last column of this display. Its right edge, 2147483000 +
  // 648 = 2147483648, no longer fits in 32 bits, so the lookup has to add in a wider type.
  EXPECT_EQ(
      json::parse(call("monitor_from_point", {{"x", 1e12}, {"y", 1}})->text()).value("name", ""),
      "EDGE");

  EXPECT_EQ(call("monitor_from_point", {{"x", 1}})->text(),
            "invalid args `y` for command `monitor_from_point`: command monitor_from_point "
            "missing required key y");
  EXPECT_EQ(call("monitor_from_point", {{"x", "1"}, {"y", 1}})->text(),
            "invalid args `x` for command `monitor_from_point`: invalid type: string \"1\", "
            "expected f64");
}

TEST_F(WindowOpsTest, CursorAndMonitorFailuresAreRuntimeErrors) {
  sim_.cursor = platform::CursorPosition{12.5, -3};
  EXPECT_EQ(call("cursor_position")->text(), R"({"x":12.5,"y":-3.0})");
  sim_.cursor.reset();
  EXPECT_EQ(call("cursor_position")->text(), "runtime error: failed to get cursor position");

  // The platform now fails to list its monitors, which must be told apart from an empty list.
  sim_.monitors_unavailable = true;
  for (const char* command : {"available_monitors", "primary_monitor", "current_monitor"}) {
    EXPECT_EQ(call(command)->text(), "runtime error: failed to get monitor") << command;
  }
  EXPECT_EQ(call("monitor_from_point", {{"x", 0}, {"y", 0}})->text(),
            "runtime error: failed to get monitor");
}

// ---- the main thread's queue ----

TEST_F(WindowOpsTest, CallsAfterTheLoopEndedCannotBeSent) {
  end_loop();
  for (const char* command : {"set_size", "center", "close", "title", "available_monitors"}) {
    // One body serves all five commands; those that take no value ignore it.
    auto answer = send(command, {{"value", {{"Physical", {1, 1}}}}});
    // No loop to run: wait for the worker's answer.
    for (int i = 0; i < 500 && answer->count() == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(answer->text(), "runtime error: failed to send message to the webview") << command;
  }
  // The close among the commands above never reached the window.
  EXPECT_FALSE(main_->destroyed());
}

TEST_F(WindowOpsTest, AQueryDroppedByTheEndingLoopIsAnsweredWithTheReceiveError) {
  auto answer = send("title");
  // Wait until the worker has queued its query, then end the loop before it runs.
  for (int i = 0; i < 500 && sim_.sim_loop().pending_tasks() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Exactly one task must be waiting, or ending the loop would not test a dropped query.
  ASSERT_EQ(sim_.sim_loop().pending_tasks(), 1u);
  end_loop();
  // Joining the workers makes sure that the answer is complete before it is read. The query had
  // been queued, so the error speaks of receiving, not of sending as when the loop has already
  // ended.
  app_.workers().join();
  EXPECT_EQ(answer->count(), 1);
  EXPECT_EQ(answer->text(), "runtime error: failed to receive message from webview");
}

TEST_F(WindowOpsTest, AWindowGoneBeforeItsQueryRunsIsNotFound) {
  // The window is looked up when the query runs on the main thread, not when it is queued, so one
  // destroyed in between gives the ordinary not-found answer.
  auto answer = send("inner_size");
  for (int i = 0; i < 500 && sim_.sim_loop().pending_tasks() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  main_->destroy();  // before the main thread runs the query
  ASSERT_TRUE(sim_.sim_loop().run_until([&] { return answer->count() > 0; }));
  EXPECT_EQ(answer->text(), "window not found");
}

// ---- the arithmetic ----

TEST(WindowGeometry, LogicalSizesRoundHalvesAwayFromZero) {
  struct Case {
    double width, height, scale;
    std::optional<PhysicalSize> physical;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Results are kept within the range of 32 bits without a sign: negative sizes become 0, and 1e12
  // or infinity becomes 4294967295. The scale must be finite and above zero; otherwise there is no
  // result at all.
  const Case cases[] = {
      {1280, 720, 1.5, PhysicalSize{1920, 1080}},
      {1280.4, 720.6, 1.0, PhysicalSize{1280, 721}},
      {0.5, 1.5, 1.0, PhysicalSize{1, 2}},
      {2.5, 0.49, 1.0, PhysicalSize{3, 0}},
      {-0.5, -10, 1.0, PhysicalSize{0, 0}},
      {1e12, inf, 1.0, PhysicalSize{4294967295u, 4294967295u}},
      {100, 100, 0, std::nullopt},
      {100, 100, -1, std::nullopt},
      {100, 100, nan, std::nullopt},
      {100, 100, inf, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_physical(LogicalSize{c.width, c.height}, c.scale), c.physical)
        << c.width << "x" << c.height << " at " << c.scale;
  }
  // Physical sizes pass whatever the scale.
  EXPECT_EQ(to_physical(PhysicalSize{7, 9}, nan), (PhysicalSize{7, 9}));
}

TEST(WindowGeometry, CoordinatesTruncateAndClampTo32Bits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Positions are cut towards zero where sizes are rounded, so -10.9 gives -10. Converting a
  // double that does not fit into an integer is undefined in C++, so the limits and NaN, which
  // becomes 0, have to be handled before the cast.
  const std::pair<double, int32_t> cases[] = {
      {10.9, 10},
      {-10.9, -10},
      {-0.5, 0},
      {2147483647.5, 2147483647},
      {3e9, 2147483647},
      {-3e9, -2147483648},
      {std::numeric_limits<double>::infinity(), 2147483647},
      {nan, 0},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(to_i32_saturating(value), expected) << value;
}

TEST(WindowGeometry, NearestMonitorPrefersTheLargestOverlapThenTheShortestDistance) {
  // The work areas are left empty because only the monitors' full rectangles decide.
  const std::vector<MonitorInfo> monitors = {
      MonitorInfo{"A", Rect{{0, 0}, {100, 100}}, {}, 1.0},
      MonitorInfo{"B", Rect{{100, 0}, {100, 100}}, {}, 1.0},
  };
  struct Case {
    const char* name;
    Rect window;
    std::optional<size_t> monitor;
  };
  // The window from x 90 to 140 has 10 columns on A and 40 on B. From 50 to 150 the overlap is
  // equal, and the lower index wins. An empty window overlaps nothing, so distance decides, and
  // its corner at 150, 50 lies in B.
  const Case cases[] = {
      {"inside A", {{10, 10}, {10, 10}}, 0},
      {"mostly on B", {{90, 0}, {50, 50}}, 1},
      {"evenly split: the first", {{50, 0}, {100, 10}}, 0},
      {"far right: B", {{500, 500}, {10, 10}}, 1},
      {"far left: A", {{-500, 0}, {10, 10}}, 0},
      {"empty window inside B", {{150, 50}, {0, 0}}, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::nearest_monitor(monitors, c.window), c.monitor) << c.name;
  // Without monitors there is no index to return, so callers must check the result before using
  // it.
  EXPECT_EQ(platform::nearest_monitor({}, Rect{}), std::nullopt);
}

}  // namespace
}  // namespace quillmar
