// Resource tables, the resources group and the image group on the in-memory platform.
#include <gtest/gtest.h>

#include "operations/image.h"
#include "tests/unit/native_objects_fixture.h"

namespace quillmar::testing {
namespace {

using json = nlohmann::json;

class ResourcesTest : public NativeObjectsTest {
 protected:
  // Creates the image through the command a page would use and returns its id. The bytes are
  // passed as JSON so that a test can compare them with what comes back.
  uint32_t new_image(json rgba, uint32_t width, uint32_t height) {
    return ok("plugin:image|new", {{"rgba", rgba}, {"width", width}, {"height", height}})
        .get<uint32_t>();
  }
};

// A resource with no behaviour of its own, for tests that only care whether the table still holds
// an object.
struct Marker : Resource {};

// ---- the table itself ----

TEST(ResourceTable, DrawsIdsFromTheRandomSourceAndRedrawsWhileTaken) {
  platform::sim::SimPlatform sim;
  ResourceTable table;
  // The sim source counts up from its seed: bytes 1, 2, 3, 4 make the first id.
  sim.random_seed = 1;
  auto first = table.add(std::make_shared<Marker>(), sim);
  ASSERT_TRUE(first.ok());
  // The four bytes are read with the lowest first: 01 02 03 04 gives 0x04030201.
  EXPECT_EQ(*first, 0x04030201u);
  // The same bytes again: that id is taken, so the next four are drawn.
  sim.random_seed = 1;
  auto second = table.add(std::make_shared<Marker>(), sim);
  ASSERT_TRUE(second.ok());
  // The first draw, bytes 1 to 4, hits the id in use, so bytes 5 to 8 make this one. Without the
  // second draw the first marker would be replaced or its id given out twice.
  EXPECT_EQ(*second, 0x08070605u);
  EXPECT_EQ(table.size(), 2u);

  // A failing random source must give an error, not an id that can be guessed or repeated.
  sim.random_failure = "no entropy";
  auto failed = table.add(std::make_shared<Marker>(), sim);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "runtime error: failed to draw a resource id: no entropy");
}

TEST(ResourceTable, LooksUpByKindAndReleasesWhatItTakes) {
  platform::sim::SimPlatform sim;
  ResourceTable table;
  auto marker = std::make_shared<Marker>();
  std::weak_ptr<Marker> watch = marker;
  // The pointer is moved in, which leaves the table as the only owner. From here on the weak
  // pointer shows whether the table has let go.
  auto rid = table.add(std::move(marker), sim);
  ASSERT_TRUE(rid.ok());
  EXPECT_NE(table.get_as<Marker>(*rid), nullptr);
  EXPECT_EQ(table.get_as<ImageResource>(*rid), nullptr) << "another kind";
  EXPECT_EQ(table.get(*rid + 1), nullptr);
  // take() hands over ownership. The returned pointer is a temporary that dies with this
  // statement, so the marker is already gone on the next line.
  EXPECT_NE(table.take(*rid), nullptr);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(table.take(*rid), nullptr);
}

// ---- images ----

TEST_F(ResourcesTest, ImagesAreStoredExactlyAsGiven) {
  struct Case {
    const char* name;
    json rgba;
    uint32_t width, height;
  };
  // Size and byte count are not compared with each other: three bytes are kept for a pixel that
  // needs four, and none for 4000000000 by 2. That width also lies above the signed 32-bit range,
  // so it must stay unsigned all the way.
  const Case cases[] = {
      {"one pixel", {1, 2, 3, 4}, 1, 1},
      {"three bytes for one pixel", {9, 8, 7}, 1, 1},
      {"no bytes for a large size", json::array(), 4000000000u, 2},
      {"bytes 0 and 255", {0, 255, 0, 255, 0, 255, 0, 255}, 2, 1},
  };
  for (const auto& c : cases) {
    const uint32_t rid = new_image(c.rgba, c.width, c.height);
    EXPECT_EQ(ok("plugin:image|rgba", {{"rid", rid}}), c.rgba) << c.name;
    // Compared as text and not as JSON, which fixes the order of the keys and the plain integer
    // form.
    EXPECT_EQ(
        call("plugin:image|size", {{"rid", rid}})->text(),
        "{\"width\":" + std::to_string(c.width) + ",\"height\":" + std::to_string(c.height) + "}")
        << c.name;
  }
}

// Each error names the argument and the command without its plugin prefix. Bytes must be whole
// numbers from 0 to 255, and sizes must fit in 32 unsigned bits. The width case carries valid
// bytes, so that the width is the first thing to fail.
TEST_F(ResourcesTest, ImageArgumentsAreBoundStrictly) {
  const std::string prefix = "invalid args `rgba` for command `new`: ";
  struct Case {
    const char* name;
    json body;
    std::string text;
  };
  const Case cases[] = {
      {"byte too large",
       {{"rgba", {1, 256}}, {"width", 1}, {"height", 1}},
       prefix + "invalid value: integer `256`, expected u8"},
      {"negative byte",
       {{"rgba", {-1}}, {"width", 1}, {"height", 1}},
       prefix + "invalid value: integer `-1`, expected u8"},
      {"fraction",
       {{"rgba", {1.5}}, {"width", 1}, {"height", 1}},
       prefix + "invalid type: floating point `1.5`, expected u8"},
      {"not an array",
       {{"rgba", "AAAA"}, {"width", 1}, {"height", 1}},
       prefix + "invalid type: string \"AAAA\", expected a sequence"},
      {"missing bytes",
       {{"width", 1}, {"height", 1}},
       prefix + "command new missing required key rgba"},
      {"width too large",
       {{"rgba", {1}}, {"width", 4294967296}, {"height", 1}},
       "invalid args `width` for command `new`: invalid value: integer `4294967296`, expected "
       "u32"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refused("plugin:image|new", c.body), c.text) << c.name;
  }
  // A refused call must not leave a half-made image in the table.
  EXPECT_EQ(entry()->webview_resources.size(), 0u) << "nothing was kept";
}

// The answer is the same for missing, well-formed and wrongly typed arguments, so the refusal
// comes before any argument is read. Binding them first would give an "invalid args" text for the
// empty object.
TEST_F(ResourcesTest, DecodingIsRefusedWhateverTheArguments) {
  for (json body : {json::object(), json{{"bytes", {137, 80, 78, 71}}}, json{{"bytes", "x"}}}) {
    EXPECT_EQ(refused("plugin:image|from_bytes", body), kFromBytesRefused) << body;
  }
  for (json body : {json::object(), json{{"path", "/usr/share/icons/a.png"}}}) {
    EXPECT_EQ(refused("plugin:image|from_path", body), kFromPathRefused) << body;
  }
}

// ---- closing and invalid ids ----

TEST_F(ResourcesTest, ClosingReleasesOnceAndTheIdIsInvalidAfterwards) {
  const uint32_t rid = new_image({1, 2, 3, 4}, 1, 1);
  // Held weakly, so that the test itself does not keep the image alive and hide a table that fails
  // to release it.
  std::weak_ptr<Resource> image = entry()->webview_resources.get(rid);
  EXPECT_EQ(ok("plugin:resources|close", {{"rid", rid}}), json());
  EXPECT_TRUE(image.expired());
  const std::string invalid = "The resource id " + std::to_string(rid) + " is invalid.";
  // A second close is an error and not a silent success, and the other commands give the same text
  // for an id that is gone.
  EXPECT_EQ(refused("plugin:resources|close", {{"rid", rid}}), invalid);
  EXPECT_EQ(refused("plugin:image|size", {{"rid", rid}}), invalid);
  EXPECT_EQ(refused("plugin:image|rgba", {{"rid", rid}}), invalid);
}

// A page cannot tell an id of the wrong kind from one that does not exist. The check also
// separates kinds within menus: the id of a Menu is invalid when the call says it is a Submenu.
TEST_F(ResourcesTest, AnObjectOfAnotherKindIsAnInvalidResource) {
  const auto menu = ok("plugin:menu|new", {{"kind", "Menu"}});
  // Creating a menu answers with an array whose first element is the resource id.
  const uint32_t menu_rid = menu[0];
  const uint32_t image_rid = new_image({1, 2, 3, 4}, 1, 1);
  auto invalid = [](uint32_t rid) {
    return "The resource id " + std::to_string(rid) + " is invalid.";
  };
  EXPECT_EQ(refused("plugin:image|size", {{"rid", menu_rid}}), invalid(menu_rid));
  EXPECT_EQ(refused("plugin:menu|items", {{"rid", image_rid}, {"kind", "Menu"}}),
            invalid(image_rid));
  EXPECT_EQ(refused("plugin:menu|items", {{"rid", menu_rid}, {"kind", "Submenu"}}),
            invalid(menu_rid));
  // An id nobody holds gets the same text as one of another kind.
  EXPECT_EQ(refused("plugin:image|size", {{"rid", 7}}), "The resource id 7 is invalid.");
}

TEST_F(ResourcesTest, CloseSearchesTheWebViewThenTheWindowThenTheApplication) {
  auto main = entry();
  // The same id in all three tables (put there directly: pages only add to the web view's).
  auto put = [&](ResourceTable& table) {
    auto marker = std::make_shared<Marker>();
    std::weak_ptr<Resource> watch = marker;
    // Setting the seed again before each add makes all three tables draw the same id. That works
    // because each table checks only its own entries when it looks for a free one.
    sim_.random_seed = 77;  // bytes 77, 78, 79, 80
    auto added = table.add(std::move(marker), sim_);
    EXPECT_TRUE(added.ok());
    // The weak pointer is returned with the id, while the marker itself stays owned by the table
    // alone.
    return std::pair(*added, watch);
  };
  auto [webview_rid, webview] = put(main->webview_resources);
  // The local name `window` hides the window() helper for the rest of this test.
  auto [window_rid, window] = put(main->window_resources);
  auto [app_rid, app] = put(app_.resources());
  // Stops here if the ids differ: each close below would then reach a different object and prove
  // nothing about the order of the search.
  ASSERT_EQ(webview_rid, window_rid);
  ASSERT_EQ(window_rid, app_rid);

  // The same request is sent four times. Each of the first three releases one object, in the order
  // web view, window, application, and leaves the tables further out untouched. The fourth finds
  // nothing.
  const json body = {{"rid", webview_rid}};
  EXPECT_EQ(ok("plugin:resources|close", body), json());
  EXPECT_TRUE(webview.expired());
  EXPECT_FALSE(window.expired());
  EXPECT_EQ(ok("plugin:resources|close", body), json());
  EXPECT_TRUE(window.expired());
  EXPECT_FALSE(app.expired());
  EXPECT_EQ(ok("plugin:resources|close", body), json());
  EXPECT_TRUE(app.expired());
  EXPECT_EQ(refused("plugin:resources|close", body),
            "The resource id " + std::to_string(webview_rid) + " is invalid.");
}

// Ids are looked up for the calling web view, so an id from `main` means nothing in `second`,
// neither for reading nor for closing.
TEST_F(ResourcesTest, ATableIsPerWebView) {
  open_window("second");
  const uint32_t rid = new_image({1, 2, 3, 4}, 1, 1);
  EXPECT_EQ(call("plugin:image|size", {{"rid", rid}}, "second")->text(),
            "The resource id " + std::to_string(rid) + " is invalid.");
  EXPECT_EQ(call("plugin:resources|close", {{"rid", rid}}, "second")->text(),
            "The resource id " + std::to_string(rid) + " is invalid.");
  // The failed close from the other window must not have removed the image of `main`.
  EXPECT_EQ(entry()->webview_resources.size(), 1u);
}

// ---- what a page forgets to close ----

TEST_F(ResourcesTest, WhatAPageDidNotCloseGoesWithItsWebViewOrWindow) {
  open_window("second");
  const uint32_t image = new_image({1, 2, 3, 4}, 1, 1);
  const json menu =
      ok("plugin:menu|new", {{"kind", "Menu"},
                             {"options", {{"items", {{{"text", "Play"}}, {{"item", "Quit"}}}}}},
                             {"handler", "__CHANNEL__:5"}});
  const uint32_t second_image =
      ok("plugin:image|new", {{"rgba", {1}}, {"width", 1}, {"height", 1}}, "second");
  // The menu was created with items and a handler, so this also covers an object that refers to
  // more than itself: those references must not keep it alive.
  std::weak_ptr<Resource> kept_image = entry()->webview_resources.get(image);
  std::weak_ptr<Resource> kept_menu = entry()->webview_resources.get(menu[0].get<uint32_t>());
  std::weak_ptr<Resource> kept_second = entry("second")->webview_resources.get(second_image);
  ASSERT_FALSE(kept_image.expired());
  ASSERT_FALSE(kept_menu.expired());
  ASSERT_FALSE(kept_second.expired());

  // The page in `main` closes its web view: its objects go, the window stays.
  window("main").page_closes_webview();
  // The objects go at once, without a turn of the main loop, and only the web view's table is
  // emptied: the window is still there.
  EXPECT_TRUE(kept_image.expired());
  EXPECT_TRUE(kept_menu.expired());
  EXPECT_FALSE(window("main").destroyed());

  // The second window closes: its objects go with it, once its entry is released.
  window("second").destroy();
  // Destroying the window is not enough; its entry is released on the main loop, and the table
  // goes with it.
  sim_.sim_loop().run_pending();
  EXPECT_TRUE(kept_second.expired());
}

}  // namespace
}  // namespace quillmar::testing
