// The path, app and web view groups on the in-memory platform, through dispatch: folders of
// both flavours, refusals and argument errors, the application's identity and installation
// marker, and the web view's place in its window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>

#include "operations/app.h"
#include "operations/bundle_type.h"
#include "operations/path.h"
#include "operations/webview.h"
#include "operations_fixture.h"

namespace quillmar {
namespace {

using nlohmann::json;
using platform::KnownFolder;

// A JSON string's text, as an answer carries it.
std::string quoted(const std::string& text) {
  // Serialising quotes the text and escapes it, so a Windows path such as C:\x is compared as
  // "C:\\x" with the quotes included. A refusal's text carries no quotes, which lets one string
  // comparison tell an answer from a refusal.
  return json(text).dump();
}

// ---- path ----

class PathGroupTest : public testing::OperationsFixture {
 protected:
  // The tests name commands without this prefix, and the binding errors they expect quote the bare
  // name too, as in "for command `resolve_directory`".
  PathGroupTest() : OperationsFixture("plugin:path|") {}
  // The Linux flavour whatever the build is for: its cases are written in Linux paths.
  void register_groups() override {
    // A failed ASSERT_TRUE returns from the function it stands in, which must therefore return
    // void. It ends this registration step and does not by itself unwind the caller.
    ASSERT_TRUE(app_.register_group(make_path_group(paths::posix_flavour())).ok());
  }

  // Assigning the whole map drops any folder set before. Data and LocalData share one path here,
  // so these cases cannot tell the two apart; the Windows folders below do. No runtime folder is
  // listed, and code 22 depends on that gap.
  void use_linux_folders() {
    sim_.known_folders = {
        {KnownFolder::Home, "/home/p"},
        {KnownFolder::Audio, "/home/p/Music"},
        {KnownFolder::Documents, "/home/p/Documents"},
        {KnownFolder::Downloads, "/home/p/Downloads"},
        {KnownFolder::Pictures, "/home/p/Pictures"},
        {KnownFolder::Public, "/home/p/Public"},
        {KnownFolder::Videos, "/home/p/Videos"},
        {KnownFolder::Desktop, "/home/p/Desktop"},
        {KnownFolder::Templates, "/home/p/Templates"},
        {KnownFolder::Cache, "/home/p/.cache"},
        {KnownFolder::Config, "/home/p/.config"},
        {KnownFolder::Data, "/home/p/.local/share"},
        {KnownFolder::LocalData, "/home/p/.local/share"},
        {KnownFolder::Temp, "/tmp"},
        {KnownFolder::Executables, "/home/p/.local/bin"},
        {KnownFolder::Fonts, "/home/p/.local/share/fonts"},
        {KnownFolder::Resources, "/usr/share/quillmar"},
    };
  }

  // What resolve_directory answers for the body: the folder, or the refusal's text.
  std::string folder(json body) { return call("resolve_directory", std::move(body))->text(); }
};

// Codes 1 to 12 and 18 to 23 give a system folder as it is. Codes 13 to 16 add the application's
// identifier to the config, data, local data and cache folders, and 17 adds a further "logs" below
// the local data one: /home/p/.local/share, then /com.quillmar.launcher, then /logs.
TEST_F(PathGroupTest, EachCodeNamesItsFolderOnLinux) {
  use_linux_folders();
  const std::string app = "com.quillmar.launcher";
  const std::pair<int, std::string> cases[] = {
      {1, "/home/p/Music"},
      {2, "/home/p/.cache"},
      {3, "/home/p/.config"},
      {4, "/home/p/.local/share"},
      {5, "/home/p/.local/share"},
      {6, "/home/p/Documents"},
      {7, "/home/p/Downloads"},
      {8, "/home/p/Pictures"},
      {9, "/home/p/Public"},
      {10, "/home/p/Videos"},
      {11, "/usr/share/quillmar"},
      {12, "/tmp"},
      {13, "/home/p/.config/" + app},
      {14, "/home/p/.local/share/" + app},
      {15, "/home/p/.local/share/" + app},
      {16, "/home/p/.cache/" + app},
      {17, "/home/p/.local/share/" + app + "/logs"},
      {18, "/home/p/Desktop"},
      {19, "/home/p/.local/bin"},
      {20, "/home/p/.local/share/fonts"},
      {21, "/home/p"},
      {22, "unknown path"},  // no runtime folder on this system
      {23, "/home/p/Templates"},
  };
  for (const auto& [code, expected] : cases) {
    auto answer = call("resolve_directory", {{"directory", code}});
    // An answer is a JSON string and is parsed back to the bare path, while a refusal is plain
    // text that json::parse would throw on. Choosing by failed() lets the table hold both kinds
    // unquoted.
    EXPECT_EQ(answer->failed() ? answer->text() : json::parse(answer->text()).get<std::string>(),
              expected)
        << code;
  }
}

// An ordinary folder (14) gives way to an absolute path, so "/etc/hosts" comes back alone. The
// resource folder (11) keeps its root in front of whatever is added: ".." turns into "_up_", a
// leading root into "_root_", and "." disappears. A null path counts as no path.
TEST_F(PathGroupTest, AddingAPathToAFolder) {
  use_linux_folders();
  const std::string data = "/home/p/.local/share/com.quillmar.launcher";
  const std::pair<json, std::string> cases[] = {
      {{{"directory", 14}, {"path", "saves/1.json"}}, data + "/saves/1.json"},
      {{{"directory", 14}, {"path", nullptr}}, data},
      {{{"directory", 14}, {"path", "/etc/hosts"}}, "/etc/hosts"},
      {{{"directory", 11}, {"path", "../data/x.json"}}, "/usr/share/quillmar/_up_/data/x.json"},
      {{{"directory", 11}, {"path", "/etc/./hosts"}}, "/usr/share/quillmar/_root_/etc/hosts"},
  };
  for (const auto& [body, expected] : cases) EXPECT_EQ(folder(body), quoted(expected)) << body;
}

// The map changes between calls, so an answer remembered from the first call would still say
// /home/p/Music at the second. Erasing the entry must turn the same code into a refusal, not into
// the last known folder.
TEST_F(PathGroupTest, EachFolderIsAskedForOnEveryCall) {
  sim_.known_folders[KnownFolder::Audio] = "/home/p/Music";
  EXPECT_EQ(folder({{"directory", 1}}), quoted("/home/p/Music"));
  sim_.known_folders[KnownFolder::Audio] = "/mnt/music";
  EXPECT_EQ(folder({{"directory", 1}}), quoted("/mnt/music"));
  sim_.known_folders.erase(KnownFolder::Audio);
  EXPECT_EQ(folder({{"directory", 1}}), "unknown path");
}

// The bounds are tested just outside the range, at 0 and 24. A number with a fraction and the
// string "14" are refused as wrong types and are not converted. The text differs accordingly:
// "invalid value" for an integer out of range, "invalid type" for anything that is not an integer.
TEST_F(PathGroupTest, BadArgumentsAreRefusedWithTheBindingText) {
  const std::string expected_code = "expected a base directory code from 1 to 23";
  // The JSON library reads a braced list as an object only when each element is itself a pair
  // starting with a string. So {{"paths", {"a", 1}}} is an object whose value is the array ["a",
  // 1]. Empty bodies are spelled json::object() or json::array() to fix their kind, and an array
  // body is reported as lacking the key.
  const std::tuple<std::string, json, std::string> cases[] = {
      {"resolve_directory",
       {{"directory", 0}},
       "invalid args `directory` for command `resolve_directory`: invalid value: integer `0`, " +
           expected_code},
      {"resolve_directory",
       {{"directory", 24}},
       "invalid args `directory` for command `resolve_directory`: invalid value: integer `24`, " +
           expected_code},
      {"resolve_directory",
       {{"directory", -1}},
       "invalid args `directory` for command `resolve_directory`: invalid value: integer `-1`, " +
           expected_code},
      {"resolve_directory",
       {{"directory", 1.5}},
       "invalid args `directory` for command `resolve_directory`: invalid type: floating point "
       "`1.5`, " +
           expected_code},
      {"resolve_directory",
       {{"directory", "14"}},
       "invalid args `directory` for command `resolve_directory`: invalid type: string \"14\", " +
           expected_code},
      {"resolve_directory", json::object(),
       "invalid args `directory` for command `resolve_directory`: command resolve_directory "
       "missing required key directory"},
      {"resolve_directory",
       {{"directory", 14}, {"path", 3}},
       "invalid args `path` for command `resolve_directory`: invalid type: integer `3`, expected a "
       "borrowed string"},
      {"join",
       {{"paths", "a"}},
       "invalid args `paths` for command `join`: invalid type: string \"a\", expected a sequence"},
      {"resolve",
       {{"paths", {"a", 1}}},
       "invalid args `paths` for command `resolve`: invalid type: integer `1`, expected a "
       "borrowed string"},
      {"normalize", json::array(),
       "invalid args `path` for command `normalize`: command normalize missing required key path"},
      {"basename",
       {{"path", "a"}, {"ext", false}},
       "invalid args `ext` for command `basename`: invalid type: boolean `false`, expected a "
       "borrowed string"},
  };
  for (const auto& [command, body, expected] : cases) {
    auto answer = call(command, body);
    // The flag and the text are checked apart, because a success that happened to carry the
    // expected words would pass on the text alone.
    EXPECT_TRUE(answer->failed()) << command << " " << body;
    EXPECT_EQ(answer->text(), expected) << command << " " << body;
  }
}

// The join case goes from a/../b/c to "b/c". The resolve case starts at the simulated current
// directory, so /sim/cwd/x/../y becomes "/sim/cwd/y". Normalize keeps a trailing slash, and
// is_absolute answers a bare JSON boolean, hence no quotes around true and false.
TEST_F(PathGroupTest, TextOperationsAnswerAndRefuseWithTheirTexts) {
  const std::tuple<std::string, json, std::string> cases[] = {
      {"join", {{"paths", {"a", "../b", "c"}}}, quoted("b/c")},
      {"normalize", {{"path", "a/./b/"}}, quoted("a/b/")},
      {"resolve", {{"paths", {"x", "../y"}}}, quoted("/sim/cwd/y")},
      {"dirname", {{"path", "/a/b.txt"}}, quoted("/a")},
      {"dirname", {{"path", "/"}}, "path does not have a parent"},
      {"extname", {{"path", "a.tar.gz"}}, quoted("gz")},
      {"extname", {{"path", ".profile"}}, "path does not have an extension"},
      {"basename", {{"path", "/a/b.txt"}, {"ext", ".txt"}}, quoted("b")},
      {"basename", {{"path", "/a/.."}}, "path does not have a basename"},
      {"is_absolute", {{"path", "/a"}}, "true"},
      {"is_absolute", {{"path", "C:\\a"}}, "false"},
  };
  for (const auto& [command, body, expected] : cases) {
    EXPECT_EQ(call(command, body)->text(), expected) << command << " " << body;
  }
  // This comes after the table because the resolve case there needs a readable current directory.
  // With no paths given, resolve still has to read it, so the failure reaches the caller with the
  // system's text after the prefix.
  sim_.current_directory = make_error("No such file or directory");
  EXPECT_EQ(call("resolve", {{"paths", json::array()}})->text(),
            "failed to read current dir: No such file or directory");
}

// The Windows flavour of the same group, as a Windows backend would run it.
class WindowsPathGroupTest : public PathGroupTest {
 protected:
  // Only the flavour handed to the group changes; the command prefix and folder() come from the
  // base fixture, so both flavours are driven through the same calls.
  void register_groups() override {
    ASSERT_TRUE(app_.register_group(make_path_group(paths::windows_flavour())).ok());
  }
  // Config and Data share the roaming folder, while Cache and LocalData share the local one.
  // Executables, Fonts and a runtime folder are left out on purpose of the cases for codes 19, 20
  // and 22, which expect "unknown path".
  void use_windows_folders() {
    sim_.known_folders = {
        {KnownFolder::Home, "C:\\Users\\p"},
        {KnownFolder::Audio, "C:\\Users\\p\\Music"},
        {KnownFolder::Cache, "C:\\Users\\p\\AppData\\Local"},
        {KnownFolder::Config, "C:\\Users\\p\\AppData\\Roaming"},
        {KnownFolder::Data, "C:\\Users\\p\\AppData\\Roaming"},
        {KnownFolder::LocalData, "C:\\Users\\p\\AppData\\Local"},
        {KnownFolder::Temp, "C:\\Users\\p\\AppData\\Local\\Temp"},
        {KnownFolder::Resources, "C:\\Program Files\\Quillmar"},
    };
    // The current directory must follow Windows rules as well, since resolve builds on it: an
    // empty list of paths answers "C:\\work".
    sim_.current_directory = std::string("C:\\work");
  }
};

// A path with a root but no drive, "\x", keeps the drive of the folder and drops the rest of it,
// giving C:\x. One with its own drive, "D:\x", replaces the folder entirely. The resource folder
// still maps ".." to "_up_".
TEST_F(WindowsPathGroupTest, FoldersAndTextsWithWindowsRules) {
  use_windows_folders();
  const std::string roaming = "C:\\Users\\p\\AppData\\Roaming\\com.quillmar.launcher";
  const std::string local = "C:\\Users\\p\\AppData\\Local\\com.quillmar.launcher";
  const std::pair<json, std::string> cases[] = {
      {{{"directory", 14}}, quoted(roaming)},
      {{{"directory", 13}}, quoted(roaming)},
      {{{"directory", 15}}, quoted(local)},
      {{{"directory", 16}}, quoted(local)},
      {{{"directory", 17}}, quoted(local + "\\logs")},
      {{{"directory", 19}}, "unknown path"},
      {{{"directory", 20}}, "unknown path"},
      {{{"directory", 22}}, "unknown path"},
      {{{"directory", 11}, {"path", "..\\data\\x.json"}},
       quoted("C:\\Program Files\\Quillmar\\_up_\\data\\x.json")},
      {{{"directory", 14}, {"path", "\\x"}}, quoted("C:\\x")},
      {{{"directory", 14}, {"path", "D:\\x"}}, quoted("D:\\x")},
  };
  for (const auto& [body, expected] : cases) EXPECT_EQ(folder(body), expected) << body;

  // Join treats its elements as text to be strung together, so a drive in the second one stays in
  // the middle. Resolve instead lets an absolute element replace what came before, which is why
  // D:\b stands alone.
  EXPECT_EQ(call("join", {{"paths", {"a", "C:\\b"}}})->text(), quoted("a\\C:\\b"));
  EXPECT_EQ(call("resolve", {{"paths", {"C:\\a", "D:\\b"}}})->text(), quoted("D:\\b"));
  EXPECT_EQ(call("resolve", {{"paths", json::array()}})->text(), quoted("C:\\work"));
  EXPECT_EQ(call("dirname", {{"path", "C:\\"}})->text(), "path does not have a parent");
  // C:x is relative to the current directory of drive C, so having a drive is not enough to be
  // absolute.
  EXPECT_EQ(call("is_absolute", {{"path", "C:x"}})->text(), "false");
}

TEST_F(WindowsPathGroupTest, ThePageScriptPublishesTheSeparatorAndTheDelimiter) {
  auto script = make_path_group(paths::windows_flavour())->page_script();
  // The script is dereferenced from here on, so a missing one has to end the test at this point.
  ASSERT_TRUE(script);
  // The raw string holds four backslashes exactly as the script spells them. The JavaScript
  // literal halves them to two and JSON.parse halves those to one, so the page sees a single
  // backslash as its separator.
  EXPECT_NE(script->find(R"(sep: JSON.parse('"\\\\"'))"), std::string::npos) << *script;
  EXPECT_NE(script->find(R"(delimiter: JSON.parse('";"'))"), std::string::npos) << *script;
  // Any template placeholder left unfilled would still contain this stem and break the script when
  // the page runs it.
  EXPECT_EQ(script->find("__TEMPLATE_"), std::string::npos);
}

// ---- app ----

class AppGroupTest : public testing::OperationsFixture {
 protected:
  AppGroupTest() : OperationsFixture("plugin:app|") {}
  void register_groups() override { ASSERT_TRUE(app_.register_group(make_app_group()).ok()); }
};

// Strings answer quoted, while null and true are bare JSON. The two listener commands are expected
// to fail as unknown names, so adding either to the group would break this table.
TEST_F(AppGroupTest, AnswersTheApplicationsIdentity) {
  const std::pair<std::string, std::string> cases[] = {
      {"name", quoted("Quillmar")},
      {"version", quoted("0.1.0")},
      {"identifier", quoted("com.quillmar.launcher")},
      {"shell_version", quoted("2.11.2")},
      {"bundle_type", "null"},  // a build that no packaging step has marked
      {"supports_multiple_windows", "true"},
      {"register_listener", "Command register_listener not found"},
      {"remove_listener", "Command remove_listener not found"},
  };
  for (const auto& [command, expected] : cases)
    EXPECT_EQ(call(command)->text(), expected) << command;
}

// The match is exact and case-sensitive: a known stem followed by exactly three known letters.
// Some kinds differ from their letters, such as APP for "appimage" and NSS for "nsis". UNK is a
// well-formed marker but names no installer, so it gives nothing, just like a malformed one.
TEST(BundleType, TheMarkerNamesTheInstallerKind) {
  const std::pair<std::string, std::optional<std::string_view>> cases[] = {
      {"__SHELL_BUNDLE_TYPE_VAR_DEB", "deb"},        {"__SHELL_BUNDLE_TYPE_VAR_RPM", "rpm"},
      {"__SHELL_BUNDLE_TYPE_VAR_APP", "appimage"},   {"__SHELL_BUNDLE_TYPE_VAR_MSI", "msi"},
      {"__SHELL_BUNDLE_TYPE_VAR_NSS", "nsis"},       {"__SHELL_BUNDLE_TYPE_VAR_UNK", std::nullopt},
      {"__SHELL_BUNDLE_TYPE_VAR_deb", std::nullopt}, {"__SHELL_BUNDLE_TYPE_VAR_DEBX", std::nullopt},
      {"__SHELL_BUNDLE_TYPE_VAR_DE", std::nullopt},  {"__OTHER_BUNDLE_TYPE_VAR_DEB", std::nullopt},
  };
  for (const auto& [marker, expected] : cases)
    EXPECT_EQ(bundle_type_of(marker), expected) << marker;
  // The test program has not been through packaging, so it still carries the unset marker. The
  // same state is what makes the bundle_type command answer null.
  EXPECT_EQ(installed_bundle_marker(), "__SHELL_BUNDLE_TYPE_VAR_UNK");
}

// Kinds are three letters long, as UNK is, so a rewrite replaces bytes in place and the binary
// keeps its length. A binary with no marker or with two is refused, as is a kind in lower case or
// of four letters.
TEST(BundleType, PackagingRewritesTheOneMarker) {
  const std::string marker = "__SHELL_BUNDLE_TYPE_VAR_UNK";
  struct Case {
    std::string binary;
    std::string kind;
    std::optional<std::string> rewritten;  // absent: refused
  };
  // The explicit lengths keep the zero bytes, at which a string built from the literal alone would
  // stop. "\0tail" is 5 bytes, and the 24-character stem with its zero is 25.
  const Case cases[] = {
      {"ELF" + marker + std::string("\0tail", 5), "DEB",
       "ELF__SHELL_BUNDLE_TYPE_VAR_DEB" + std::string("\0tail", 5)},
      {"head" + marker, "RPM", "head__SHELL_BUNDLE_TYPE_VAR_RPM"},
      // The stem alone, as code that compares with it holds it, is not a marker.
      {std::string("__SHELL_BUNDLE_TYPE_VAR_\0", 25) + marker, "DEB",
       std::string("__SHELL_BUNDLE_TYPE_VAR_\0", 25) + "__SHELL_BUNDLE_TYPE_VAR_DEB"},
      {"no marker", "DEB", std::nullopt},
      {marker + marker, "DEB", std::nullopt},
      {marker, "deb", std::nullopt},
      {marker, "DEBS", std::nullopt},
  };
  for (const auto& c : cases) {
    // The rewrite edits its argument, so it gets a copy and the original stays available for the
    // comparison after a refusal.
    std::string binary = c.binary;
    auto done = rewrite_bundle_marker(binary, c.kind);
    EXPECT_EQ(done.ok(), c.rewritten.has_value()) << c.binary;
    // A refused binary must come back byte for byte as it was, so the fallback for an absent
    // result is the original input.
    EXPECT_EQ(binary, c.rewritten.value_or(c.binary)) << c.binary;
  }
}

// ---- webview ----

class WebviewGroupTest : public testing::OperationsFixture {
 protected:
  WebviewGroupTest() : OperationsFixture("plugin:webview|") {}
  void register_groups() override { ASSERT_TRUE(app_.register_group(make_webview_group()).ok()); }
};

// The list follows the web views, not the windows: once the page closes its web view the array is
// empty, not an error.
TEST_F(WebviewGroupTest, ListsTheOpenWebViews) {
  EXPECT_EQ(call("get_all_webviews")->text(), R"([{"windowLabel":"main","label":"main"}])");
  main_->page_closes_webview();
  EXPECT_EQ(call("get_all_webviews")->text(), "[]");
}

TEST_F(WebviewGroupTest, PositionAndSizeAreInsideTheClientArea) {
  EXPECT_EQ(call("webview_position")->text(), R"({"x":0,"y":0})");
  EXPECT_EQ(call("webview_size")->text(), R"({"width":1280,"height":720})");
  // A menu bar above the web view moves it down and takes its height.
  main_->sim_menus().set_menu_bar(platform::MenuLook{});
  // The simulated bar is 24 high. The position moves from y 0 to 24 and the height falls from 720
  // to 696, so the bottom edge stays at 720 and the width is untouched.
  EXPECT_EQ(call("webview_position")->text(), R"({"x":0,"y":24})");
  EXPECT_EQ(call("webview_size")->text(), R"({"width":1280,"height":696})");
}

// An absent, null or empty label all mean the default web view, here "main". Any other text must
// match exactly, so "Main" is not found. A number fails earlier, as an argument of the wrong type.
TEST_F(WebviewGroupTest, LabelChoosesTheTargetWebView) {
  const std::pair<json, std::string> cases[] = {
      {json::object(), R"({"x":0,"y":0})"},
      {{{"label", nullptr}}, R"({"x":0,"y":0})"},
      {{{"label", ""}}, R"({"x":0,"y":0})"},
      {{{"label", "main"}}, R"({"x":0,"y":0})"},
      {{{"label", "other"}}, "webview not found"},
      {{{"label", "Main"}}, "webview not found"},
      {{{"label", 5}},
       "invalid args `label` for command `webview_position`: invalid type: integer `5`, expected "
       "a borrowed string"},
  };
  for (const auto& [body, expected] : cases) {
    EXPECT_EQ(call("webview_position", body)->text(), expected) << body;
  }
}

// Naming the label and leaving it out must fail alike, so the default does not fall back to a
// position or size remembered from before the close.
TEST_F(WebviewGroupTest, AWebViewThePageClosedIsNotFound) {
  main_->page_closes_webview();
  EXPECT_EQ(call("webview_size", {{"label", "main"}})->text(), "webview not found");
  EXPECT_EQ(call("webview_size")->text(), "webview not found");
}

TEST_F(WebviewGroupTest, DeveloperToolsAreNotRecognised) {
  EXPECT_EQ(call("internal_toggle_devtools")->text(), "Command internal_toggle_devtools not found");
}

TEST_F(WebviewGroupTest, ReadsThatCannotReachTheMainThreadAreRuntimeErrors) {
  // The loop has to be over before the commands are sent, since these reads need the main thread
  // and would otherwise succeed.
  end_loop();
  for (const char* command : {"get_all_webviews", "webview_position", "webview_size"}) {
    auto answer = send(command);
    // The wait stops at the first answer or after 500 rounds of 10 ms, about 5 seconds, so a
    // command that never answers cannot hang the test run.
    for (int i = 0; i < 500 && answer->count() == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(answer->text(), "runtime error: failed to send message to the webview") << command;
  }
}

}  // namespace
}  // namespace quillmar
