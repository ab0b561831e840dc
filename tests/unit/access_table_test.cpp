// Every granted command key, and keys that must not exist, called from every kind of page and
// from two window labels, through dispatch: who may call what, and the exact refusals.
#include <gtest/gtest.h>

#include <set>

#include "app/build_settings.h"
#include "app/compiled_context.h"
#include "dispatch_fixture.h"

namespace quillmar::testing {
namespace {

using nlohmann::json;

// The views point at string literals, which live as long as the program, so copying a GroupKeys is
// harmless. Commands are bare names; the tests build the full key as "plugin:" + group + "|" +
// command.
struct GroupKeys {
  std::string_view group;
  std::vector<std::string_view> commands;
};

// The keys granted to local pages of `main`, by group.
const std::vector<GroupKeys>& granted_keys() {
  // Built on first use and then shared by the tests. The table is written by hand rather than read
  // from the authority, so that a grant added or lost there shows up as a difference. The order of
  // the rows is free, as the comparison sorts the keys first.
  static const std::vector<GroupKeys> keys = {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "shell_version", "supports_multiple_windows", "version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"opener", {"open_url", "reveal_item_in_dir"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"}},
      {"webview",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"activity_name",
        "available_monitors",
        "center",
        "close",
        "current_monitor",
        "cursor_position",
        "destroy",
        "get_all_windows",
        "inner_position",
        "inner_size",
        "internal_toggle_maximize",
        "is_always_on_top",
        "is_closable",
        "is_decorated",
        "is_enabled",
        "is_focused",
        "is_fullscreen",
        "is_maximizable",
        "is_maximized",
        "is_minimizable",
        "is_minimized",
        "is_resizable",
        "is_visible",
        "monitor_from_point",
        "outer_position",
        "outer_size",
        "primary_monitor",
        "scale_factor",
        "scene_identifier",
        "set_fullscreen",
        "set_size",
        "theme",
        "title"}},
  };
  return keys;
}

// The only keys the game site may call.
const std::set<std::string, std::less<>> kRemoteKeys = {
    "plugin:window|center", "plugin:window|close", "plugin:window|destroy",
    "plugin:window|set_fullscreen", "plugin:window|set_size"};

// Names that must have no key.
const std::vector<std::string> kAbsentKeys = {
    "greet",
    "plugin:window|minimize",
    "plugin:window|maximize",
    "plugin:window|set_position",
    "plugin:window|start_dragging",
    "plugin:webview|create_webview_window",
    "plugin:opener|open_path",
    "plugin:nothing|here",
    "plugin:Window|center",
    "plugin:window|Set_Size",
    "Plugin:window|set_size",
    "plugin:window|set_size ",
    "plugin:window",
    "plugin:window|",
    "plugin:window|set_size|extra",
    "",
};

// The expected answers depend on Local and GamePage alone. The other kinds are refused alike;
// their names say in which way a page misses being the game page.
enum class PageKind { Local, GamePage, OtherHost, Subdomain, PlainHttpGameHost };

// The kind is the test's own expectation and is not passed to dispatch, which gets just the url
// and must reach the same verdict from it.
struct Page {
  PageKind kind;
  std::string url;
};

// The refused pages stay close to the game address and change one part of it: another host, an
// extra subdomain, port 8443, or http in place of https. The game address without a path must
// still count as a game page.
std::vector<Page> pages() {
  return {
      {PageKind::Local, "shell://localhost/"},
      {PageKind::Local, "ipc://localhost/"},
      {PageKind::GamePage, "https://play.quillmar.com/QUILLMAR.html?mp=1"},
      {PageKind::GamePage, "https://play.quillmar.com"},
      {PageKind::OtherHost, "https://example.com/QUILLMAR.html?mp=1"},
      {PageKind::Subdomain, "https://www.play.quillmar.com/QUILLMAR.html?mp=1"},
      {PageKind::OtherHost, "https://play.quillmar.com:8443/QUILLMAR.html?mp=1"},
      {PageKind::PlainHttpGameHost, "http://play.quillmar.com/QUILLMAR.html?mp=1"},
      // The Windows form of the front end is an ordinary remote host here.
      {PageKind::OtherHost, "http://shell.localhost/"},
  };
}

// Runs the tests against echo groups, which answer a call with their group, the bare command and
// the number of entries that admitted it. An answer thus shows both that dispatch let the call
// through and what it handed over.
class AccessTableTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    register_echo_groups();
  }
};

TEST_F(AccessTableTest, TablesHoldNinetyNineKeysEachGrantedToLocalPagesOfMain) {
  std::vector<std::string> expected;
  for (const auto& [group, commands] : granted_keys()) {
    for (auto command : commands) {
      expected.push_back("plugin:" + std::string(group) + "|" + std::string(command));
    }
  }
  // The keys are compared as whole sequences, so the expected ones must be in the sorted order in
  // which allowed_keys() gives them. A key too many fails the test just as a missing one does.
  std::sort(expected.begin(), expected.end());
  // Guards the hand-written table itself: 8 app, 4 event, 5 image, 22 menu, 2 opener, 8 path, 1
  // resources, 12 tray, 4 webview and 33 window commands make 99. Granting another command means
  // changing this number, the one in CompiledContextTest and the table together.
  ASSERT_EQ(expected.size(), 99u);

  const Authority& authority = app_.authority();
  auto keys = authority.allowed_keys();
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()), expected);
  // With no denied keys and no command scopes in the tables, a refusal in these tests comes from a
  // missing grant, not from a rule that forbids the call.
  EXPECT_TRUE(authority.denied_empty());
  EXPECT_EQ(authority.command_scope_count(), 0u);
  EXPECT_EQ(authority.command_scope(0), nullptr);
  EXPECT_FALSE(authority.has_app_manifest());

  const std::string pages_source = "https://play.quillmar.com/*";
  const std::string origin_source = "https://play.quillmar.com";
  for (const auto& key : expected) {
    const auto* entries = authority.allowed_entries(key);
    ASSERT_NE(entries, nullptr) << key;
    // A key open to the game site has one local entry and two remote ones, for example
    // plugin:window|center with 3; plugin:window|title has the local entry alone.
    const size_t count = kRemoteKeys.contains(key) ? 3 : 1;
    ASSERT_EQ(entries->size(), count) << key;
    for (size_t i = 0; i < count; ++i) {
      const ResolvedCommand& entry = (*entries)[i];
      // The window pattern is the one label condition of an entry, as there are no webview
      // patterns. Exactly "main" is expected, so a wildcard here would widen the grant to other
      // windows.
      ASSERT_EQ(entry.window_patterns.size(), 1u) << key;
      EXPECT_EQ(entry.window_patterns[0].pattern(), "main");
      EXPECT_TRUE(entry.webview_patterns.empty());
      EXPECT_FALSE(entry.scope_id.has_value());
      // The position matters: the local entry comes first, then the pattern for pages, then the
      // one for the bare origin. GamePageSetSizeIsAdmittedByBothRemoteEntriesInTableOrder relies
      // on these indexes.
      if (i == 0) {
        EXPECT_TRUE(entry.context.is_local()) << key;
      } else {
        ASSERT_FALSE(entry.context.is_local()) << key;
        EXPECT_EQ(entry.context.pattern()->source(), i == 1 ? pages_source : origin_source);
      }
    }
  }
}

TEST_F(AccessTableTest, OpenerGlobalScopeAllowsTheDefaultUrlKinds) {
  const Scope* scope = app_.authority().global_scope("opener");
  ASSERT_NE(scope, nullptr);
  // The inner braces build a JSON object with one member, such as {"url": "tel:*"}. Vectors
  // compare in order, so moving an entry fails the test too.
  EXPECT_EQ(scope->allow, (std::vector<json>{{{"url", "mailto:*"}},
                                             {{"url", "tel:*"}},
                                             {{"url", "http://*"}},
                                             {{"url", "https://*"}}}));
  EXPECT_TRUE(scope->deny.empty());
  // A group without a global scope gives a null pointer, not an empty scope, and group names are
  // matched with their case.
  EXPECT_EQ(app_.authority().global_scope("window"), nullptr);
  EXPECT_EQ(app_.authority().global_scope("Opener"), nullptr);
}

// Every key from every page and label: granted calls reach their group with the bare command,
// everything else is refused with the key as sent.
TEST_F(AccessTableTest, EveryKeyFromEveryPageAndLabel) {
  // The loops make 99 keys × 9 pages × 2 labels = 1782 calls, so the trace below is what tells
  // which combination failed.
  for (const auto& [group, commands] : granted_keys()) {
    for (auto command : commands) {
      const std::string key = "plugin:" + std::string(group) + "|" + std::string(command);
      for (const Page& page : pages()) {
        for (const std::string label : {"main", "Main"}) {
          SCOPED_TRACE(key + " from " + page.url + " in " + label);
          const bool remote_key = kRemoteKeys.contains(key);
          // The label must match in its exact case, even for local pages. From the game page,
          // plugin:window|close in main is granted, while plugin:window|title in main and
          // plugin:window|close in Main are refused.
          const bool granted = label == "main" && (page.kind == PageKind::Local ||
                                                   (page.kind == PageKind::GamePage && remote_key));
          Answer answer = call(key, page.url, json::object(), label);
          if (!granted) {
            EXPECT_TRUE(answer.failed());
            EXPECT_EQ(answer.text(), "Command " + key + " not allowed by ACL");
            continue;
          }
          ASSERT_FALSE(answer.failed()) << answer.text();
          // Local pages are admitted by the one local entry, the game page by both remote ones.
          const size_t entries = page.kind == PageKind::Local ? 1 : 2;
          // The whole object is compared, so the group must receive the command without its
          // prefix: plugin:window|center from the game page gives group window, command center and
          // entries 2.
          EXPECT_EQ(json::parse(answer.outcome.json),
                    (json{{"group", group}, {"command", command}, {"entries", entries}}));
        }
      }
    }
  }
}

// A name outside the tables has three possible outcomes, depending on its prefix and the page: it
// runs, it is not found, or it is refused. The near misses in the list differ from real keys by
// case, a trailing space, or a missing or extra part.
TEST_F(AccessTableTest, AbsentKeysAreRefusedFromEveryPage) {
  for (const std::string& key : kAbsentKeys) {
    for (const Page& page : pages()) {
      for (const std::string label : {"main", "Main"}) {
        SCOPED_TRACE(key + " from " + page.url + " in " + label);
        Answer answer = call(key, page.url, json{{"name", "x"}}, label);
        // The label is left out of this condition on purpose of the rule: greet from a local page
        // passes in Main as well as in main.
        if (key == "greet" && page.kind == PageKind::Local) {
          // Application commands from local pages pass without a check.
          EXPECT_FALSE(answer.failed()) << answer.text();
          continue;
        }
        // Two of the names come here: the empty one and "Plugin:window|set_size", whose capital P
        // makes it an application name instead of a plugin key.
        if (!key.starts_with("plugin:") && page.kind == PageKind::Local) {
          // Other application names from local pages reach the handler, which knows none.
          EXPECT_EQ(answer.text(), "Command " + key + " not found");
          continue;
        }
        EXPECT_TRUE(answer.failed());
        EXPECT_EQ(answer.text(), "Command " + key + " not allowed by ACL");
      }
    }
  }
}

TEST_F(AccessTableTest, GamePageSetSizeIsAdmittedByBothRemoteEntriesInTableOrder) {
  Answer answer = call("plugin:window|set_size", "https://play.quillmar.com/QUILLMAR.html?mp=1",
                       json{{"value", {{"Logical", {{"width", 800}, {"height", 600}}}}}});
  ASSERT_FALSE(answer.failed()) << answer.text();
  const auto& access = echo_["window"]->last_access;
  // Must stop the test on a wrong count, since both elements are indexed below.
  ASSERT_EQ(access.size(), 2u);
  const auto* entries = app_.authority().allowed_entries("plugin:window|set_size");
  ASSERT_NE(entries, nullptr);
  // Compares addresses, not contents: the group is handed pointers to the authority's own entries.
  // Index 0 is the local entry, which does not admit this page, so the matches start at 1.
  EXPECT_EQ(access[0], &(*entries)[1]);
  EXPECT_EQ(access[1], &(*entries)[2]);
  EXPECT_EQ(access[0]->context.pattern()->source(), "https://play.quillmar.com/*");
  EXPECT_EQ(access[1]->context.pattern()->source(), "https://play.quillmar.com");
  EXPECT_EQ(echo_["window"]->last_command, "set_size");
}

TEST_F(AccessTableTest, ChannelFetchPassesUncheckedFromAnyPage) {
  // The application's own channel group answers; without a data id it says so, which shows the
  // call got past the access rule from every page and label.
  for (const Page& page : pages()) {
    SCOPED_TRACE(page.url);
    Answer answer = call("plugin:__SHELL_CHANNEL__|fetch", page.url, json::object(), "Main");
    // This text comes from the channel group itself. A call stopped by the access rule would carry
    // the "not allowed by ACL" text instead, as fetch2 does below.
    EXPECT_EQ(answer.text(), "missing channel id header");
  }
  // Only that exact name is exempt.
  EXPECT_EQ(call("plugin:__SHELL_CHANNEL__|fetch2", "shell://localhost/").text(),
            "Command plugin:__SHELL_CHANNEL__|fetch2 not allowed by ACL");
}

TEST_F(AccessTableTest, LocalAppCommandsCarryNoEntries) {
  Answer answer = call("greet", "shell://localhost/", json{{"name", "World"}});
  EXPECT_FALSE(answer.failed());
  // The same name and arguments as above, with the page alone changed, turn the answer into a
  // refusal.
  Answer remote =
      call("greet", "https://play.quillmar.com/QUILLMAR.html?mp=1", json{{"name", "World"}});
  EXPECT_EQ(remote.text(), "Command greet not allowed by ACL");
}

// Checks the context that the build really produces instead of the fixture's tables. The expected
// patterns are made from build_settings::game_host, so the test holds for a build with another
// game host.
TEST(CompiledContextTest, CarriesTheTablesForTheBuildsGameHost) {
  auto context = build_context();
  ASSERT_TRUE(context.ok()) << context.message();
  ASSERT_NE(context->authority, nullptr);
  const Authority& authority = *context->authority;
  EXPECT_EQ(authority.allowed_keys().size(), 99u);
  const auto* entries = authority.allowed_entries("plugin:window|set_fullscreen");
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->size(), 3u);
  const std::string host(build_settings::game_host);
  EXPECT_EQ((*entries)[1].context.pattern()->source(), "https://" + host + "/*");
  EXPECT_EQ((*entries)[2].context.pattern()->source(), "https://" + host);
  // The window's own address is a game page.
  auto page = parse_url(game_url(build_settings::game_host));
  ASSERT_TRUE(page.ok());
  AccessMatches admitted;
  EXPECT_TRUE(authority.permits("plugin:window|set_fullscreen", "main", "main",
                                authority.classify(*page), admitted));
  // Both remote patterns match the window's address; the local entry is not among the matches.
  EXPECT_EQ(admitted.size(), 2u);
}

// The Windows flavour tells its front end by http(s)://shell.localhost; the tables are the same.
class WindowsAccessTableTest : public DispatchFixture {
 protected:
  WindowsAccessTableTest() : DispatchFixture(windows_authority()) {}
  // Static because it runs as an argument of the base constructor, before the object exists. It
  // returns a value, so a fatal ASSERT cannot be used here: the EXPECT records the failure and the
  // fixture gets a null authority.
  static std::shared_ptr<const Authority> windows_authority() {
    auto authority = build_authority(kGameHost, windows_traits(), std::nullopt);
    EXPECT_TRUE(authority.ok());
    return authority ? *authority : nullptr;
  }
  void SetUp() override {
    DispatchFixture::SetUp();
    register_echo_groups();
  }
};

TEST_F(WindowsAccessTableTest, FrontEndAndGamePage) {
  struct Case {
    // An empty expected means that the call must succeed; other text stands for the access
    // refusal, whose full message is put together from the key below.
    std::string key, page, label, expected;
  };
  const std::string game = "https://play.quillmar.com/QUILLMAR.html?mp=1";
  const std::vector<Case> cases = {
      {"plugin:event|listen", "http://shell.localhost/", "main", ""},
      {"plugin:event|listen", "https://shell.localhost/", "main", ""},
      {"plugin:event|listen", "http://ipc.localhost/", "main", ""},
      {"plugin:event|listen", "shell://localhost/", "main", "ACL"},
      {"plugin:event|listen", game, "main", "ACL"},
      {"plugin:window|set_size", game, "main", ""},
      {"plugin:window|set_size", game, "Main", "ACL"},
      {"plugin:window|set_size", "http://play.quillmar.com/", "main", "ACL"},
      {"plugin:window|minimize", "http://shell.localhost/", "main", "ACL"},
      {"greet", "http://shell.localhost/", "main", ""},
      {"greet", game, "main", "ACL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " from " + c.page + " in " + c.label);
    Answer answer = call(c.key, c.page, json{{"name", "x"}}, c.label);
    if (c.expected.empty()) {
      EXPECT_FALSE(answer.failed()) << answer.text();
    } else {
      EXPECT_EQ(answer.text(), "Command " + c.key + " not allowed by ACL");
    }
  }
}

}  // namespace
}  // namespace quillmar::testing
