// The menu group on the in-memory platform: menus built from options and references, what the
// windows show, what choosing an item does, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include "operations/menu_model.h"
#include "tests/unit/native_objects_fixture.h"

namespace quillmar::testing {
namespace {

using json = nlohmann::json;
using platform::Accelerator;
using platform::EditingCommand;
using platform::MenuItemLook;
using platform::MenuItemRole;

// Adds menu helpers to the native objects fixture. Objects are named by a resource id that belongs
// to the page that made them, so the helpers take the label of the calling window, and a reference
// made in one window has to be used from that same window.
class MenuTest : public NativeObjectsTest {
 protected:
  // [rid, id] of a new object.
  json create(std::string_view kind, json options = nullptr, json handler = nullptr,
              std::string_view label = "main") {
    // Null options or handler are left out of the body instead of being sent as null, so the short
    // calls exercise absent arguments.
    json body = {{"kind", kind}};
    if (!options.is_null()) body["options"] = options;
    if (!handler.is_null()) body["handler"] = handler;
    return ok("plugin:menu|new", body, label);
  }
  // Serves both the [rid, id] pairs of a new object and the [rid, id, kind] entries that `items`
  // and `get` answer, since the id comes first in each. A null or otherwise unfitting answer makes
  // the JSON library throw, which fails the test.
  uint32_t rid_of(const json& reference) { return reference[0].get<uint32_t>(); }

  // Sets `menu` ([rid, id], made in `label`) as the window menu of `label` and answers the
  // previous one.
  json set_window_menu(const json& menu, std::string_view label = "main") {
    // Here the calling page and the target window are the same. To show a menu of `main` on
    // another window, call the command directly with a different `window`, as the tests with
    // several windows do.
    return ok("plugin:menu|set_as_window_menu", {{"rid", rid_of(menu)}, {"window", label}}, label);
  }

  // The messages a page channel received, in order, from the scripts run in the page.
  std::vector<std::string> channel_messages(uint32_t channel) {
    // Messages may still be queued on the loop, so it has to run before the scripts are collected.
    sim_.sim_loop().run_pending();
    std::vector<std::string> messages;
    // The comma after the number is part of the prefix, so channel 7 does not also match scripts
    // meant for channel 70.
    const std::string prefix =
        "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(channel) + ", { message: ";
    // The tests count on page_scripts() handing out each script once. Reading one channel
    // therefore discards what other channels received in the same batch, and a bare page_scripts()
    // call clears the slate before a step.
    for (const auto& script : page_scripts()) {
      if (script.rfind(prefix, 0) != 0) continue;
      // Cuts out what stands between the prefix and ", index:". The message stays as JSON text, so
      // the id quit comes back with its quotes and is compared with "\"quit\"".
      messages.push_back(script.substr(prefix.size(), script.find(", index:") - prefix.size()));
    }
    return messages;
  }

  // Collects the texts of one level only; items inside submenus are not visited.
  static std::vector<std::string> labels(const std::vector<MenuItemLook>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.text);
    return out;
  }
};

// ---- creating ----

TEST_F(MenuTest, NewMakesEveryKindFromItsOptions) {
  struct Case {
    const char* kind;
    json options;
    std::string text;  // what `text` answers, or a refusal
    std::string enabled;
  };
  // The expected values are raw answers: a string keeps its JSON quotes, and a refusal is plain
  // text. Items left without an `enabled` option answer true. A Predefined item takes its usual
  // text unless `text` is given, and the name "Q" in the About details does not alter its label.
  const Case cases[] = {
      {"MenuItem", {{"id", "play"}, {"text", "&Play"}, {"enabled", false}}, "\"&Play\"", "false"},
      {"Check", {{"text", "Music"}, {"checked", true}}, "\"Music\"", "true"},
      {"Icon", {{"text", "Home"}, {"icon", "Home"}}, "\"Home\"", "true"},
      {"Submenu", {{"text", "Game"}, {"items", json::array()}}, "\"Game\"", "true"},
      {"Predefined", {{"item", "Copy"}}, "\"Copy\"", "is_enabled cannot act on a Predefined"},
      {"Predefined",
       {{"item", "Quit"}, {"text", "Leave"}},
       "\"Leave\"",
       "is_enabled cannot act on a Predefined"},
      {"Predefined",
       {{"item", {{"About", {{"name", "Q"}}}}}},
       "\"About Quillmar\"",
       "is_enabled cannot act on a Predefined"},
      {"Menu", json::object(), "text cannot act on a Menu", "is_enabled cannot act on a Menu"},
  };
  for (const auto& c : cases) {
    const json created = create(c.kind, c.options);
    // Checked with ASSERT because the lines below index into the pair.
    ASSERT_TRUE(created.is_array() && created.size() == 2) << c.kind << created;
    if (c.options.contains("id")) {
      EXPECT_EQ(created[1], c.options["id"]);
    } else {
      // Without an id in the options one is generated. Its value is not fixed, so the test asks
      // only for a string that is not empty.
      EXPECT_TRUE(created[1].is_string() && !created[1].get<std::string>().empty());
    }
    const json target = {{"rid", created[0]}, {"kind", c.kind}};
    EXPECT_EQ(call("plugin:menu|text", target)->text(), c.text) << c.kind;
    EXPECT_EQ(call("plugin:menu|is_enabled", target)->text(), c.enabled) << c.kind;
  }
  // is_checked is sent with a resource id alone, unlike the commands above, which also name the
  // kind.
  EXPECT_EQ(call("plugin:menu|is_checked", {{"rid", rid_of(create("Check", {{"checked", true}}))}})
                ->text(),
            "true");
}

TEST_F(MenuTest, NestedItemsAreBuiltFirstAndReferencesAreLookedUp) {
  const json existing = create("MenuItem", {{"id", "existing"}, {"text", "Existing"}});
  // The list mixes the two forms an entry can take: a [rid, kind] pair points at an existing
  // object, and an options object describes a new one. When no kind is given, the fields decide
  // it: `items` makes a Submenu, `item` a Predefined and `checked` a Check, as the kinds read back
  // below confirm.
  const json menu =
      create("Menu", {{"items",
                       {{rid_of(existing), "MenuItem"},
                        {{"id", "sub"},
                         {"text", "Sub"},
                         {"items", {{{"id", "deep"}, {"text", "Deep"}, {"checked", false}}}}},
                        {{"item", "Separator"}},
                        {{"id", "explicit"}, {"kind", "Icon"}, {"text", "Explicit"}}}}});
  const json items = ok("plugin:menu|items", {{"rid", rid_of(menu)}, {"kind", "Menu"}});
  ASSERT_EQ(items.size(), 4u);
  std::vector<std::pair<std::string, std::string>> ids_and_kinds;
  for (const auto& item : items) ids_and_kinds.emplace_back(item[1], item[2]);
  using IdAndKind = std::pair<std::string, std::string>;
  EXPECT_EQ(ids_and_kinds[0], IdAndKind("existing", "MenuItem"));
  EXPECT_EQ(ids_and_kinds[1], IdAndKind("sub", "Submenu"));
  // Only the kind is compared, because the separator was given no id and received a generated one.
  EXPECT_EQ(ids_and_kinds[2].second, "Predefined");
  EXPECT_EQ(ids_and_kinds[3], IdAndKind("explicit", "Icon"));
  // The answered ids are usable, and name the very objects the menu holds.
  const json sub = items[1];
  EXPECT_EQ(ok("plugin:menu|text", {{"rid", sub[0]}, {"kind", "Submenu"}}), "Sub");
  // Renames through the id that `items` answered and reads through the original one, which shows
  // that both lead to the same object and not to a copy.
  ok("plugin:menu|set_text", {{"rid", items[0][0]}, {"kind", "MenuItem"}, {"text", "Renamed"}});
  EXPECT_EQ(ok("plugin:menu|text", {{"rid", rid_of(existing)}, {"kind", "MenuItem"}}), "Renamed");
  // `get` looks into submenus too.
  const json deep =
      ok("plugin:menu|get", {{"rid", rid_of(menu)}, {"kind", "Menu"}, {"id", "deep"}});
  EXPECT_EQ(deep[1], "deep");
  EXPECT_EQ(deep[2], "Check");
  EXPECT_EQ(ok("plugin:menu|is_checked", {{"rid", deep[0]}}), false);
  // An id that no item carries is answered with null; it is not an error.
  EXPECT_EQ(ok("plugin:menu|get", {{"rid", rid_of(menu)}, {"kind", "Menu"}, {"id", "nobody"}}),
            json());
}

TEST_F(MenuTest, CreateDefaultMakesTheUsualMenus) {
  const json menu = ok("plugin:menu|create_default");
  const json items = ok("plugin:menu|items", {{"rid", rid_of(menu)}, {"kind", "Menu"}});
  std::vector<std::string> texts;
  for (const auto& item : items) {
    EXPECT_EQ(item[2], "Submenu");
    texts.push_back(ok("plugin:menu|text", {{"rid", item[0]}, {"kind", "Submenu"}}));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"&File", "&Edit", "&View", "&Window", "&Help"}));
  // find() looks at what a window shows, so the menu has to be on the window first. Both items
  // looked up sit inside submenus, as the top level holds only the five titles.
  set_window_menu(menu);
  const auto* quit = menus().find("Quit");
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->accelerator, (Accelerator{platform::kModControl, "Q"}));
  EXPECT_NE(menus().find("About Quillmar"), nullptr);
}

// ---- refusals ----

TEST_F(MenuTest, BadArgumentsAreRefusedWithClearTexts) {
  const json menu = create("Menu");
  const json item = create("MenuItem", {{"text", "Item"}});
  // Three bytes for a 1 by 1 image are accepted here although RGBA needs 1 * 1 * 4 = 4. The
  // mismatch is refused only when the image is used as an icon, which one of the cases below
  // relies on.
  const uint32_t image = ok("plugin:image|new", {{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}});
  struct Case {
    const char* name;
    const char* command;
    json body;
    std::string text;
  };
  // An empty text marks a case that must succeed. A reference to an object of another type is
  // refused with the same words as an id that does not exist, so the answer does not reveal what
  // the id really names.
  const Case cases[] = {
      {"unknown kind",
       "new",
       {{"kind", "Button"}},
       "invalid args `kind` for command `new`: unknown variant `Button`, expected one of `Menu`, "
       "`MenuItem`, `Predefined`, `Submenu`, `Check`, `Icon`"},
      {"text of another type",
       "new",
       {{"kind", "MenuItem"}, {"options", {{"text", 5}}}},
       "invalid args `options` for command `new`: invalid type: integer `5`, expected a borrowed "
       "string (field `text`)"},
      {"unknown standard item",
       "new",
       {{"kind", "Predefined"}, {"options", {{"item", "Print"}}}},
       "invalid args `options` for command `new`: unknown variant `Print`, expected one of "
       "`Separator`, `Copy`, `Cut`, `Paste`, `SelectAll`, `Undo`, `Redo`, `Minimize`, "
       "`Maximize`, `Fullscreen`, `Hide`, `HideOthers`, `ShowAll`, `CloseWindow`, `Quit`, "
       "`About`, `Services`, `BringAllToFront`"},
      {"bad channel",
       "new",
       {{"kind", "MenuItem"}, {"handler", "__CHANNEL__:abc"}},
       "invalid args `handler` for command `new`: invalid channel value `__CHANNEL__:abc`, "
       "expected a string in the `__CHANNEL__:ID` format"},
      {"unparsable shortcut",
       "new",
       {{"kind", "MenuItem"}, {"options", {{"accelerator", "Ctrl+Banana"}}}},
       "menu error: unknown key \"Banana\" in the accelerator \"Ctrl+Banana\""},
      {"shortcut without a key",
       "set_accelerator",
       {{"rid", rid_of(item)}, {"kind", "MenuItem"}, {"accelerator", "Ctrl+Shift"}},
       "menu error: the accelerator \"Ctrl+Shift\" has no main key after the modifier \"Shift\""},
      {"a menu as an item",
       "append",
       {{"rid", rid_of(menu)}, {"kind", "Menu"}, {"items", {{rid_of(menu), "Menu"}}}},
       "unexpected menu item kind"},
      {"a menu as nested options",
       "new",
       {{"kind", "Menu"}, {"options", {{"items", {{{"kind", "Menu"}}}}}}},
       "unexpected menu item kind"},
      {"a missing item",
       "append",
       {{"rid", rid_of(menu)}, {"kind", "Menu"}, {"items", {{12345, "MenuItem"}}}},
       "The resource id 12345 is invalid."},
      {"an item of another kind",
       "append",
       {{"rid", rid_of(menu)}, {"kind", "Menu"}, {"items", {{rid_of(item), "Check"}}}},
       "The resource id " + std::to_string(rid_of(item)) + " is invalid."},
      {"an image where an item goes",
       "append",
       {{"rid", rid_of(menu)}, {"kind", "Menu"}, {"items", {{image, "MenuItem"}}}},
       "The resource id " + std::to_string(image) + " is invalid."},
      {"an icon of the wrong size",
       "new",
       {{"kind", "Icon"}, {"options", {{"icon", image}}}},
       "menu error: an icon of 1 by 1 pixels needs 4 bytes of RGBA data, not 3"},
      {"an icon from bytes",
       "new",
       {{"kind", "Icon"}, {"options", {{"icon", {137, 80}}}}},
       "reading an image from bytes is supported only when ICO or PNG decoding is built in"},
      {"an unknown icon name",
       "new",
       {{"kind", "Icon"}, {"options", {{"icon", "../x.png"}}}},
       "menu error: unknown icon name \"../x.png\""},
      {"a valid append",
       "append",
       {{"rid", rid_of(menu)}, {"kind", "Menu"}, {"items", {{{"text", "ok"}}}}},
       ""},
  };
  // The cases share one menu and run in order.
  for (const auto& c : cases) {
    const std::string command = std::string("plugin:menu|") + c.command;
    if (c.text.empty()) {
      ok(command, c.body);
    } else {
      EXPECT_EQ(refused(command, c.body), c.text) << c.name;
    }
  }
  // A failed append adds nothing, not even its valid items.
  EXPECT_EQ(ok("plugin:menu|items", {{"rid", rid_of(menu)}, {"kind", "Menu"}}).size(), 1u);
}

TEST_F(MenuTest, KindsAnOperationCannotActOnAreRefused) {
  const json menu = create("Menu");
  const json item = create("MenuItem", {{"text", "Item"}});
  const json copy = create("Predefined", {{"item", "Copy"}});
  const json check = create("Check", {{"text", "On"}});
  // Builds the body for commands that need nothing beyond the object and its kind.
  auto target = [&](const json& ref, const char* kind) {
    return json{{"rid", ref[0]}, {"kind", kind}};
  };
  struct Case {
    const char* command;
    json body;
    std::string text;
  };
  // set_checked and is_checked send no kind, yet their refusals name MenuItem and Menu, so the
  // kind there is that of the object found under the id.
  const Case cases[] = {
      {"text", target(menu, "Menu"), "text cannot act on a Menu"},
      {"set_text",
       {{"rid", menu[0]}, {"kind", "Menu"}, {"text", "x"}},
       "set_text cannot act on a Menu"},
      {"set_enabled",
       {{"rid", copy[0]}, {"kind", "Predefined"}, {"enabled", false}},
       "set_enabled cannot act on a Predefined"},
      {"set_accelerator",
       {{"rid", copy[0]}, {"kind", "Predefined"}, {"accelerator", "F1"}},
       "set_accelerator cannot act on a Predefined"},
      {"set_icon",
       {{"rid", item[0]}, {"kind", "MenuItem"}, {"icon", "Home"}},
       "set_icon cannot act on a MenuItem"},
      {"append",
       {{"rid", item[0]}, {"kind", "MenuItem"}, {"items", json::array()}},
       "append cannot act on a MenuItem"},
      {"items", target(check, "Check"), "items cannot act on a Check"},
      {"popup", target(item, "MenuItem"), "popup cannot act on a MenuItem"},
      {"set_checked",
       {{"rid", item[0]}, {"checked", true}},
       "set_checked cannot act on a MenuItem"},
      {"is_checked", {{"rid", menu[0]}}, "is_checked cannot act on a Menu"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refused(std::string("plugin:menu|") + c.command, c.body), c.text) << c.command;
  }
}

// ---- changing menus ----

TEST_F(MenuTest, ItemsGoWhereTheyAreAddedAndRemovedItemsStayUsable) {
  // In these nested braces {{"text", "B"}} is the options object, and one more pair around it
  // makes the list holding it. Dropping a pair would send an object where a list is expected.
  const json menu = create("Menu", {{"items", {{{"text", "B"}}}}});
  const json target = {{"rid", rid_of(menu)}, {"kind", "Menu"}};
  // Copies the target and merges the extra fields into the copy, so each call starts again from
  // the plain rid and kind.
  auto with = [&](json extra) {
    json body = target;
    body.update(extra);
    return body;
  };
  // Shown before it is changed, so the labels read from the bar prove that each edit reaches a
  // menu already on screen.
  set_window_menu(menu);
  // The list grows from B to B D E, then A B D E after the prepend. Position 2 puts C between B
  // and D, and position 99 lies past the end, so Z is simply added last.
  ok("plugin:menu|append", with({{"items", {{{"text", "D"}}, {{"text", "E"}}}}}));
  ok("plugin:menu|prepend", with({{"items", {{{"text", "A"}}}}}));
  ok("plugin:menu|insert", with({{"items", {{{"text", "C"}}}}, {"position", 2}}));
  ok("plugin:menu|insert", with({{"items", {{{"text", "Z"}}}}, {"position", 99}}));
  EXPECT_EQ(labels(menus().bar->items), (std::vector<std::string>{"A", "B", "C", "D", "E", "Z"}));

  // Taking out position 0 removes A and leaves five items, B C D E Z. Position 5 is then one past
  // the last, and the answer is null instead of a refusal.
  const json removed = ok("plugin:menu|remove_at", with({{"position", 0}}));
  EXPECT_EQ(removed[2], "MenuItem");
  EXPECT_EQ(ok("plugin:menu|remove_at", with({{"position", 5}})), json());
  // Read after A is gone, so items[1] is C. Its reference is kept for the second removal, which is
  // refused, and for putting C back at the end.
  const json items = ok("plugin:menu|items", target);
  ok("plugin:menu|remove", with({{"item", {items[1][0], "MenuItem"}}}));
  EXPECT_EQ(refused("plugin:menu|remove", with({{"item", {items[1][0], "MenuItem"}}})),
            "menu error: the item is not in this menu");
  EXPECT_EQ(labels(menus().bar->items), (std::vector<std::string>{"B", "D", "E", "Z"}));
  // Both removed items are still in the page's table and can go back.
  EXPECT_EQ(ok("plugin:menu|text", {{"rid", removed[0]}, {"kind", "MenuItem"}}), "A");
  ok("plugin:menu|append",
     with({{"items", {{removed[0], "MenuItem"}, {items[1][0], "MenuItem"}}}}));
  EXPECT_EQ(labels(menus().bar->items), (std::vector<std::string>{"B", "D", "E", "Z", "A", "C"}));
}

TEST_F(MenuTest, AMenuCannotHoldItself) {
  const json outer = create("Submenu", {{"text", "Outer"}});
  const json inner =
      create("Submenu", {{"text", "Inner"}, {"items", {{rid_of(outer), "Submenu"}}}});
  // The first pass puts outer directly into itself. The second puts in inner, which already holds
  // outer, so the check has to look through nested submenus and not just compare the two objects.
  for (const json& item : {outer, inner}) {
    EXPECT_EQ(refused("plugin:menu|append", {{"rid", rid_of(outer)},
                                             {"kind", "Submenu"},
                                             {"items", {{rid_of(item), "Submenu"}}}}),
              "menu error: a submenu cannot be placed inside itself");
  }
}

TEST_F(MenuTest, StateChangesReachEveryWindowThatShowsTheItem) {
  open_window("second");
  const json item = create("Check", {{"text", "Music"}});
  const json menu = create("Menu", {{"items", {{rid_of(item), "Check"}}}});
  // Made by the page in `main`, shown on both windows.
  for (const char* label : {"main", "second"}) {
    // The calling page is `main` both times, because the resource id is known only in its table;
    // `window` merely chooses where the menu appears.
    ok("plugin:menu|set_as_window_menu", {{"rid", rid_of(menu)}, {"window", label}});
  }
  const json target = {{"rid", rid_of(item)}, {"kind", "Check"}};
  auto with = [&](json extra) {
    json body = target;
    body.update(extra);
    return body;
  };
  ok("plugin:menu|set_text", with({{"text", "Sound"}}));
  ok("plugin:menu|set_enabled", with({{"enabled", false}}));
  ok("plugin:menu|set_checked", {{"rid", rid_of(item)}, {"checked", true}});
  // Blanks around the plus signs are accepted, and the modifiers are combined as bits, so their
  // order in the text does not matter to the comparison below.
  ok("plugin:menu|set_accelerator", with({{"accelerator", "Shift + Alt + K"}}));
  for (const char* label : {"main", "second"}) {
    const MenuItemLook& shown = menus(label).bar->items.at(0);
    EXPECT_EQ(shown.text, "Sound") << label;
    EXPECT_FALSE(shown.enabled) << label;
    EXPECT_TRUE(shown.checked) << label;
    EXPECT_EQ(shown.accelerator, (Accelerator{platform::kModShift | platform::kModAlt, "K"}))
        << label;
  }
  // Null takes the shortcut away, leaving the shown item with no accelerator.
  ok("plugin:menu|set_accelerator", with({{"accelerator", nullptr}}));
  EXPECT_FALSE(menus().bar->items.at(0).accelerator.has_value());
}

TEST_F(MenuTest, IconsComeFromImagesInlinePixelsOrNames) {
  // Two pixels by one at four bytes each give the eight bytes expected back in the first case.
  const uint32_t image =
      ok("plugin:image|new", {{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 2}, {"height", 1}});
  const json item = create("Icon", {{"text", "Gem"}});
  set_window_menu(create("Menu", {{"items", {{rid_of(item), "Icon"}}}}));
  const json target = {{"rid", rid_of(item)}, {"kind", "Icon"}};
  struct Case {
    const char* name;
    json icon;
    std::string rgba;
    std::string theme_name;
  };
  // An icon is given as an image id, an object with pixels, or a name, and fills either rgba or
  // theme_name, leaving the other empty. A tab is byte 9, so four tabs are the pixel of nines.
  // "Folder" maps to the theme name "folder", while "applications-games" passes through unchanged.
  const Case cases[] = {
      {"image resource", image, std::string("\1\2\3\4\5\6\7\x08"), ""},
      {"inline", {{"rgba", {9, 9, 9, 9}}, {"width", 1}, {"height", 1}}, "\t\t\t\t", ""},
      {"named", "Folder", "", "folder"},
      {"theme name", "applications-games", "", "applications-games"},
  };
  for (const auto& c : cases) {
    json body = target;
    body["icon"] = c.icon;
    ok("plugin:menu|set_icon", body);
    const auto& icon = menus().bar->items.at(0).icon;
    ASSERT_NE(icon, nullptr) << c.name;
    EXPECT_EQ(icon->rgba, c.rgba) << c.name;
    EXPECT_EQ(icon->theme_name, c.theme_name) << c.name;
  }
  json none = target;
  none["icon"] = nullptr;
  // A null icon removes the current one, so the shown item ends with a null pointer and not an
  // empty icon.
  ok("plugin:menu|set_icon", none);
  EXPECT_EQ(menus().bar->items.at(0).icon, nullptr);
}

// ---- menus on screen ----

TEST_F(MenuTest, SetAsWindowMenuShowsItAndAnswersThePreviousOne) {
  const json first = create("Menu", {{"id", "first"}, {"items", {{{"text", "One"}}}}});
  const json second = create("Menu", {{"id", "second"}, {"items", {{{"text", "Two"}}}}});
  // Nothing was shown before the first menu, so there is no previous one and the answer is null.
  EXPECT_EQ(set_window_menu(first), json());
  EXPECT_EQ(labels(menus().bar->items), std::vector<std::string>{"One"});
  EXPECT_EQ(menus().menu_bar_height(), platform::sim::SimWindowMenus::kBarHeight);

  // The window keeps its menu alive after the page gives up the id, which is why the next call can
  // still hand it back.
  ok("plugin:resources|close", {{"rid", rid_of(first)}});
  const json previous = set_window_menu(second);
  EXPECT_EQ(previous[1], "first");
  // The page closed its id; the previous menu is in its table again under a new one.
  EXPECT_EQ(ok("plugin:menu|items", {{"rid", previous[0]}, {"kind", "Menu"}}).size(), 1u);
  EXPECT_EQ(labels(menus().bar->items), std::vector<std::string>{"Two"});

  EXPECT_EQ(
      refused("plugin:menu|set_as_window_menu", {{"rid", rid_of(second)}, {"window", "nope"}}),
      "window not found");
  const json item = create("MenuItem");
  // No window is named here. The id exists, but it belongs to an item and not to a menu, so it is
  // refused like an unknown one.
  EXPECT_EQ(refused("plugin:menu|set_as_window_menu", {{"rid", rid_of(item)}}),
            "The resource id " + std::to_string(rid_of(item)) + " is invalid.");
}

TEST_F(MenuTest, TheAppMenuShowsOnEveryWindowWithoutOneOfItsOwn) {
  const json app_menu = create("Menu", {{"id", "app"}, {"items", {{{"text", "App"}}}}});
  const json own = create("Menu", {{"id", "own"}, {"items", {{{"text", "Own"}}}}});
  // One window gets its own menu before the app menu is set, and another opens afterwards.
  // Together with `main` they cover a window that keeps its own menu, one that opens later and one
  // that was already there without a menu.
  open_window("before");
  ok("plugin:menu|set_as_window_menu", {{"rid", rid_of(own)}, {"window", "before"}});
  EXPECT_EQ(ok("plugin:menu|set_as_app_menu", {{"rid", rid_of(app_menu)}}), json());
  open_window("after");
  EXPECT_EQ(labels(menus("main").bar->items), std::vector<std::string>{"App"});
  EXPECT_EQ(labels(menus("after").bar->items), std::vector<std::string>{"App"});
  EXPECT_EQ(labels(menus("before").bar->items), std::vector<std::string>{"Own"});
  // Items appended later show everywhere the menu does.
  ok("plugin:menu|append",
     {{"rid", rid_of(app_menu)}, {"kind", "Menu"}, {"items", {{{"text", "More"}}}}});
  EXPECT_EQ(labels(menus("after").bar->items), (std::vector<std::string>{"App", "More"}));

  const json next = create("Menu", {{"items", json::array()}});
  // Setting a second app menu answers the first, recognised by its id, where the first call had
  // answered null.
  const json previous = ok("plugin:menu|set_as_app_menu", {{"rid", rid_of(next)}});
  EXPECT_EQ(previous[1], "app");
}

TEST_F(MenuTest, PopupOpensAtAPositionOrAtTheCursor) {
  // A scale of 2 makes the two kinds of position distinguishable: logical 10.5, 20 becomes
  // physical 21, 40, while physical 7, 9 is used as it stands.
  sim_.monitor_list[0].scale_factor = 2.0;
  const json menu = create("Menu", {{"items", {{{"text", "Here"}}}}});
  const json sub = create("Submenu", {{"text", "Sub"}, {"items", {{{"text", "There"}}}}});
  struct Case {
    const char* name;
    json body;
    // An empty value means that no position was passed on and the menu opens at the cursor.
    std::optional<platform::PhysicalPosition> at;
    std::string first;
  };
  // The cursor case sends `at` and `window` as null and the submenu case omits `at`, and both must
  // end without a position.
  const Case cases[] = {
      {"logical",
       {{"rid", menu[0]}, {"kind", "Menu"}, {"at", {{"Logical", {{"x", 10.5}, {"y", 20}}}}}},
       platform::PhysicalPosition{21, 40},
       "Here"},
      {"physical",
       {{"rid", menu[0]}, {"kind", "Menu"}, {"at", {{"Physical", {7, 9}}}}},
       platform::PhysicalPosition{7, 9},
       "Here"},
      {"cursor",
       {{"rid", menu[0]}, {"kind", "Menu"}, {"at", nullptr}, {"window", nullptr}},
       std::nullopt,
       "Here"},
      {"submenu",
       {{"rid", sub[0]}, {"kind", "Submenu"}, {"window", "main"}},
       std::nullopt,
       "There"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ok("plugin:menu|popup", c.body), json()) << c.name;
    ASSERT_FALSE(menus().popups.empty());
    EXPECT_EQ(menus().popups.back().at, c.at) << c.name;
    EXPECT_EQ(menus().popups.back().menu.items.at(0).text, c.first) << c.name;
  }
  EXPECT_EQ(refused("plugin:menu|popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"window", "x"}}),
            "window not found");
  EXPECT_EQ(refused("plugin:menu|popup",
                    {{"rid", menu[0]}, {"kind", "Menu"}, {"at", {{"Pixels", {1, 2}}}}}),
            "invalid args `at` for command `popup`: unknown variant `Pixels`, expected `Physical` "
            "or `Logical`");
}

// ---- choosing items ----

TEST_F(MenuTest, ChoosingAnItemSendsItsIdOnItsChannel) {
  // The handler is passed beside the options here, whereas the items nested in the menu below
  // carry theirs inside their own options. Each uses a different channel so their messages can be
  // told apart.
  const json quit = create("MenuItem", {{"id", "quit"}, {"text", "Quit"}}, "__CHANNEL__:7");
  const json menu = create(
      "Menu",
      {{"items",
        {{rid_of(quit), "MenuItem"},
         {{"id", "music"},
          {"text", "Music"},
          {"checked", false},
          {"handler", "__CHANNEL__:8"},
          {"accelerator", "CmdOrCtrl+M"}},
         {{"id", "off"}, {"text", "Off"}, {"enabled", false}, {"handler", "__CHANNEL__:9"}}}}});
  set_window_menu(menu);
  // Discards the scripts run while the menu was set up, so that the checks below see only what
  // choosing an item causes.
  page_scripts();

  EXPECT_TRUE(menus().click("Quit"));
  EXPECT_EQ(channel_messages(7), std::vector<std::string>{"\"quit\""});

  // CmdOrCtrl stands for Control on this platform, so the shortcut and the click both reach the
  // same item. It starts unchecked, turns on with the key press and off again with the click.
  EXPECT_TRUE(menus().press(Accelerator{platform::kModControl, "M"}));
  EXPECT_TRUE(menus().click("Music"));
  EXPECT_EQ(channel_messages(8), (std::vector<std::string>{"\"music\"", "\"music\""}));
  // A check item turns over each time it is chosen.
  EXPECT_FALSE(menus().bar->items.at(1).checked);
  EXPECT_TRUE(menus().click("Music"));
  EXPECT_TRUE(menus().bar->items.at(1).checked);
  // Looks the item up again by its id, since it was created inside the menu's options, and
  // confirms that the page reads the same state as the window shows.
  const json music =
      ok("plugin:menu|get", {{"rid", rid_of(menu)}, {"kind", "Menu"}, {"id", "music"}});
  EXPECT_EQ(ok("plugin:menu|is_checked", {{"rid", music[0]}}), true);

  EXPECT_FALSE(menus().click("Off")) << "a disabled item cannot be chosen";
  // Clears the first "quit" message; otherwise the last check could not tell it from a new one.
  page_scripts();
  // Closing the page's ids does not silence items that a menu still shows.
  ok("plugin:resources|close", {{"rid", rid_of(quit)}});
  EXPECT_TRUE(menus().click("Quit"));
  EXPECT_EQ(channel_messages(7), std::vector<std::string>{"\"quit\""});
}

TEST_F(MenuTest, AContextMenuAnswersUntilTheNextOne) {
  const json menu = create(
      "Menu", {{"items", {{{"id", "here"}, {"text", "Here"}, {"handler", "__CHANNEL__:4"}}}}});
  ok("plugin:menu|popup", {{"rid", menu[0]}, {"kind", "Menu"}});
  // Only the page's id for the menu goes away. The open popup still holds the menu and its items,
  // so the click that follows must reach channel 4.
  ok("plugin:resources|close", {{"rid", menu[0]}});
  page_scripts();
  EXPECT_TRUE(menus().click("Here"));
  EXPECT_EQ(channel_messages(4), std::vector<std::string>{"\"here\""});
}

TEST_F(MenuTest, StandardItemsDoWhatTheirNamesSay) {
  open_window("other");
  struct Case {
    const char* item;
    std::function<bool()> done;
  };
  auto& main = window("main");
  // Copy has to stay first: it compares the entire list of editing commands with a single entry,
  // while the later ones look at the last entry only. Services, HideOthers, ShowAll and
  // BringAllToFront have no effect checked here beyond leaving the window in place.
  const Case cases[] = {
      {"Copy", [&] { return menus().editing_commands == std::vector{EditingCommand::Copy}; }},
      {"Cut", [&] { return menus().editing_commands.back() == EditingCommand::Cut; }},
      {"Paste", [&] { return menus().editing_commands.back() == EditingCommand::Paste; }},
      {"SelectAll", [&] { return menus().editing_commands.back() == EditingCommand::SelectAll; }},
      {"Undo", [&] { return menus().editing_commands.back() == EditingCommand::Undo; }},
      {"Redo", [&] { return menus().editing_commands.back() == EditingCommand::Redo; }},
      {"Maximize", [&] { return main.is_maximized(); }},
      {"Fullscreen", [&] { return main.is_fullscreen(); }},
      {"Minimize", [&] { return main.minimized; }},
      {"About",
       [&] {
         return menus().about_dialogs.size() == 1 && menus().about_dialogs[0].name == "Quillmar" &&
                menus().about_dialogs[0].version == "0.1.0";
       }},
      {"Services", [&] { return !main.destroyed(); }},
      {"HideOthers", [&] { return !main.destroyed(); }},
      {"ShowAll", [&] { return !main.destroyed(); }},
      {"BringAllToFront", [&] { return !main.destroyed(); }},
  };
  for (const auto& c : cases) {
    // The item's own name is given as its text so that click() can find it by the same string; the
    // default text may differ, as "Close Window" does for CloseWindow.
    const json item = create("Predefined", {{"item", c.item}, {"text", c.item}});
    set_window_menu(create("Menu", {{"items", {{rid_of(item), "Predefined"}}}}));
    ASSERT_TRUE(menus().click(c.item)) << c.item;
    // An action may be queued rather than done during the click, so the loop runs before the
    // result is examined.
    sim_.sim_loop().run_pending();
    EXPECT_TRUE(c.done()) << c.item;
  }
  EXPECT_FALSE(window("other").destroyed());

  // Quit ends the program as closing every window does.
  const json quit = create("Predefined", {{"item", "Quit"}});
  set_window_menu(create("Menu", {{"items", {{rid_of(quit), "Predefined"}}}}));
  ASSERT_TRUE(menus().press(Accelerator{platform::kModControl, "Q"}));
  sim_.sim_loop().run_pending();
  EXPECT_TRUE(app_.window_labels().empty());
  EXPECT_TRUE(sim_.sim_loop().ended());
}

TEST_F(MenuTest, CloseWindowAsksTheWindowToClose) {
  open_window("other");
  // Both the item and its menu are created from `other`, because the ids must be in that page's
  // table when the menu is set there.
  const json item = create("Predefined", {{"item", "CloseWindow"}}, nullptr, "other");
  set_window_menu(create("Menu", {{"items", {{rid_of(item), "Predefined"}}}}, nullptr, "other"),
                  "other");
  ASSERT_TRUE(menus("other").click("Close Window"));
  sim_.sim_loop().run_pending();
  // Only the window whose menu was used closes; `main` stays open.
  EXPECT_EQ(app_.window_labels(), std::vector<std::string>{"main"});
}

// On this platform the two commands do nothing visible, but they still have to succeed with null
// so that a page calling them is not met with an error.
TEST_F(MenuTest, MacOnlyCommandsAnswerNull) {
  const json menu = create("Menu");
  for (const char* command : {"set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"}) {
    EXPECT_EQ(ok(std::string("plugin:menu|") + command, {{"rid", rid_of(menu)}}), json());
  }
}

// ---- access ----

TEST_F(MenuTest, TheGamePageReachesNoneOfThisAndTrayIsNotAGroup) {
  // The bodies are empty, yet the answer is the access refusal and not a complaint about missing
  // arguments, so access is decided before the arguments are read.
  for (const char* command : {"plugin:menu|new", "plugin:menu|popup", "plugin:image|new",
                              "plugin:image|rgba", "plugin:resources|close"}) {
    EXPECT_EQ(call(command, json::object(), "main", kGamePage)->text(),
              std::string("Command ") + command + " not allowed by ACL");
  }
  // Called from the default page, so the refusal comes from the group being unknown and not from
  // the access rules.
  EXPECT_EQ(call("plugin:tray|new", json::object())->text(), "plugin tray not found");
}

}  // namespace
}  // namespace quillmar::testing
