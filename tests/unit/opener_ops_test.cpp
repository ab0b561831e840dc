// The opener group on the in-memory platform: calls go through dispatch (and so the access
// check) and the worker pool, and what reaches the desktop is recorded by the sim desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/builtin_groups.h"
#include "app/capabilities.h"
#include "commands/dispatch.h"
#include "platform/sim/sim_platform.h"
#include "platform/target_system.h"
#include "support/file_path.h"
#include "tests/unit/worker_answer.h"

namespace quillmar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::DesktopError;
using platform::ShowItemsOutcome;
using Request = platform::sim::SimDesktop::Request;

// Calls from this page pass the access check for open_url and reveal_item_in_dir, so call() uses
// it unless a test names another page.
constexpr std::string_view kLocalPage = "shell://localhost/";
constexpr std::string_view kGamePage = "https://play.quillmar.com/QUILLMAR.html?mp=1";

// A folder of real files for the reveal tests, removed afterwards.
class TempTree {
 public:
  TempTree() {
    // A folder of its own: creating one answers false while the name is taken.
    std::random_device random;
    // create_directory tests and claims the name in one step, so two runs that draw the same
    // number cannot share a folder that one of them later removes.
    do {
      root_ = fs::temp_directory_path() / ("quillmar-opener-" + std::to_string(random()));
    } while (!fs::create_directory(root_));
  }
  ~TempTree() {
    // The error_code overload keeps remove_all from throwing, which in a destructor would end the
    // whole test program.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // `relative` is UTF-8, as pages give paths.
  std::string file(const std::string& relative) {
    // On Windows a path built straight from a narrow string is read in the system's code page, so
    // a name such as "café" must go through path_from_utf8 to arrive intact.
    const fs::path path = root_ / path_from_utf8(relative);
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is on disk with its one
    // byte before its path is returned.
    std::ofstream(path) << "x";
    return this->path(relative);
  }
  // In the system's own spelling (backslashes on Windows), as the launcher answers paths.
  std::string path(const std::string& relative) const {
    // make_preferred turns "one/a.txt" into "one\a.txt" on Windows and changes nothing elsewhere.
    // Tests compare these strings with recorded requests character by character, so the separators
    // must agree.
    auto text = path_to_utf8((root_ / path_from_utf8(relative)).make_preferred());
    EXPECT_TRUE(text.ok());
    return text ? *text : std::string();
  }

 private:
  fs::path root_;
};

// Each test gets its own simulated platform and application with only the opener group registered.
// call() sends a request through dispatch, which checks it against the authority given to the
// constructor; the command then answers from a worker thread while call() waits. Tests judge a
// command by two things: the text of its answer, and the list of requests the simulated desktop
// has recorded.
class OpenerOpsTest : public ::testing::Test {
 protected:
  // The authority is a parameter so that a derived fixture can run the same calls under other
  // access tables. It has to be passed here because the application takes its context when it is
  // constructed.
  explicit OpenerOpsTest(std::shared_ptr<const Authority> authority = program_authority())
      : app_(sim_, context(std::move(authority)), Builder{}) {}

  // Linux traits are used whatever system the tests run on, so that the access decisions expected
  // below do not vary with the host.
  static std::shared_ptr<const Authority> program_authority() {
    auto authority = build_authority("play.quillmar.com", linux_traits(), std::nullopt);
    EXPECT_TRUE(authority.ok());
    return authority ? *authority : nullptr;
  }

  static ApplicationContext context(std::shared_ptr<const Authority> authority) {
    ApplicationContext context;
    context.authority = std::move(authority);
    return context;
  }

  void SetUp() override {
    // The count is shared by the whole process, so earlier tests may already have raised it. Only
    // its growth during this test matters.
    dropped_before_ = Responder::dropped_count();
    ASSERT_TRUE(app_.register_group(make_opener_plugin()).ok());
  }

  void TearDown() override {
    // The workers must finish before the count is read: one still holding a responder could drop
    // it after the check, and the loss would be blamed on a later test or missed.
    app_.workers().join();
    EXPECT_EQ(Responder::dropped_count(), dropped_before_) << "a call was never answered";
  }

  // Sends one call from the window `main` on the page at `page` and waits for its answer.
  std::string call(std::string_view command, json body, std::string_view page = kLocalPage) {
    // The responder's callback holds a share of the answer, so a worker that replies after wait()
    // has given up still writes to a live object.
    auto answer = std::make_shared<testing::WorkerAnswer>();
    // This entry is never registered with the application; dispatch is simply handed it. The label
    // matters because access entries are matched against window labels, and "main" is the one
    // these tests rely on.
    auto window = std::make_shared<WindowEntry>();
    window->label = "main";
    window->webview_label = "main";
    InvokeRequest request;
    request.cmd = "plugin:opener|" + std::string(command);
    auto url = parse_url(page);
    EXPECT_TRUE(url.ok());
    if (url) request.url = *url;
    request.body = std::move(body);
    dispatch(app_, window, std::move(request),
             Responder([answer](CallOutcome outcome) { answer->set(std::move(outcome)); }));
    // A missing answer becomes a text that no test expects, so the comparison in the test fails
    // and shows what happened.
    if (!answer->wait()) return "(no answer)";
    EXPECT_EQ(answer->count(), 1);
    // Success and refusal both come back as plain text. A command that succeeds without a value
    // answers "null", so tests compare with that string and need no separate failure flag.
    return answer->text();
  }

  platform::sim::SimDesktop& desktop() { return sim_.sim_desktop(); }
  // This is a copy of everything recorded since the test began. Later calls do not change a copy
  // already taken, and the record is not cleared between calls, so counts add up within a test.
  std::vector<Request> requests() { return desktop().requests(); }

  // The application is constructed with the platform, so sim_ must be declared before app_.
  // Members are destroyed in reverse order, which also keeps the platform alive until the
  // application is gone.
  platform::sim::SimPlatform sim_;
  Application app_;
  uint64_t dropped_before_ = 0;
};

// ---- open_url ----

TEST_F(OpenerOpsTest, OpenUrlHandsAdmittedLinksToTheDesktopUnchanged) {
  // The link is 20 characters plus 1,048,576 times "a", to show that nothing on the way shortens
  // or rejects a long text.
  const std::string long_link = "https://example.com/" + std::string(1 << 20, 'a');
  for (const std::string& link :
       {std::string("https://example.com/"), std::string("mailto:a@example.com?subject=Hi there"),
        std::string("tel:+15551234"), std::string("http://x"), long_link}) {
    EXPECT_EQ(call("open_url", {{"url", link}}), "null") << link.substr(0, 40);
  }
  const auto seen = requests();
  // The checks below index into the list, so a wrong size has to stop the test here.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[1].kind, Request::Kind::OpenUri);
  // The space in "Hi there" arrives as it was sent: the link is not percent-encoded or otherwise
  // rewritten between page and desktop.
  EXPECT_EQ(seen[1].target, "mailto:a@example.com?subject=Hi there");
  EXPECT_FALSE(seen[1].program.has_value());
  EXPECT_EQ(seen[4].target, long_link);
}

TEST_F(OpenerOpsTest, OpenUrlRefusesWhatTheScopeDoesNotAdmitAndOpensNothing) {
  struct Case {
    json body;
    std::string answer;
  };
  const std::string long_file = "file:///" + std::string(1 << 20, 'a');
  const std::vector<Case> cases = {
      {{{"url", "file:///etc/passwd"}}, "Not allowed to open url file:///etc/passwd"},
      {{{"url", "HTTPS://EXAMPLE.COM/"}}, "Not allowed to open url HTTPS://EXAMPLE.COM/"},
      {{{"url", "https://example.com/"}, {"with", "firefox"}},
       "Not allowed to open url https://example.com/ with firefox"},
      {{{"url", "https://example.com/"}, {"with", "inAppBrowser"}},
       "Not allowed to open url https://example.com/ with inAppBrowser"},
      {{{"url", "ftp://example.com/"}, {"with", nullptr}},
       "Not allowed to open url ftp://example.com/"},
      {{{"url", long_file}}, "Not allowed to open url " + long_file},
      {{{"url", std::string("file:///a\0b", 11)}},
       "Not allowed to open url " + std::string("file:///a\0b", 11)},
      // Arguments are bound before anything else.
      {json::object(),
       "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {{{"url", 5}},
       "invalid args `url` for command `open_url`: invalid type: integer `5`, expected a "
       "borrowed string"},
  };
  for (const auto& c : cases) {
    // The body is cut to 80 characters in the failure message, since one case is over a megabyte
    // long.
    EXPECT_EQ(call("open_url", c.body), c.answer) << c.body.dump().substr(0, 80);
  }
  EXPECT_TRUE(requests().empty());
}

TEST_F(OpenerOpsTest, OpenUrlWithAZeroCharacterNeverReachesTheDesktop) {
  EXPECT_EQ(call("open_url", {{"url", std::string("https://a.example/\0b.example", 28)}}),
            "Invalid argument (os error 22)");
  EXPECT_TRUE(requests().empty());
}

TEST_F(OpenerOpsTest, TheDesktopsRefusalReachesThePageWithItsNumber) {
  // The desktop's message and number are joined into one text, so 95 reaches the page as "(os
  // error 95)".
  desktop().refuse_opening(DesktopError{"No application is registered for this link", 95});
  EXPECT_EQ(call("open_url", {{"url", "mailto:a@example.com"}}),
            "No application is registered for this link (os error 95)");
}

TEST_F(OpenerOpsTest, TheGamePageMayOpenNothing) {
  for (const char* command : {"open_url", "reveal_item_in_dir", "open_path"}) {
    // The body carries the arguments of all three commands at once, so a refusal cannot come from
    // a missing argument and must come from the access check.
    EXPECT_EQ(call(command, {{"url", "https://example.com/"}, {"paths", {"/"}}, {"path", "/"}},
                   kGamePage),
              "Command plugin:opener|" + std::string(command) + " not allowed by ACL");
  }
  // No capability grants open_path, not even to local pages.
  EXPECT_EQ(call("open_path", {{"path", "/"}}),
            "Command plugin:opener|open_path not allowed by ACL");
  EXPECT_TRUE(requests().empty());
}

// ---- reveal_item_in_dir ----

TEST_F(OpenerOpsTest, RevealAsksForOneFileManagerWindowPerFolder) {
  TempTree tree;
  const std::string a = tree.file("one/a.txt");
  const std::string b = tree.file("two/b.txt");
  const std::string c = tree.file("one/c d.txt");
  // The paths are given as one, two, one, so that grouping by folder shows: a and c end up in a
  // single request although b stands between them. Folders keep the order in which they first
  // appear, and items keep their order within a folder.
  EXPECT_EQ(call("reveal_item_in_dir", {{"paths", {a, b, c}}}), "null");
  const auto seen = requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, Request::Kind::ShowItems);
  EXPECT_EQ(seen[0].target, tree.path("one"));
  EXPECT_EQ(seen[0].items, (std::vector<std::string>{a, c}));
  EXPECT_EQ(seen[1].target, tree.path("two"));
  EXPECT_EQ(seen[1].items, (std::vector<std::string>{b}));
}

TEST_F(OpenerOpsTest, RevealRefusesBadPathsBeforeShowingAnything) {
  TempTree tree;
  const std::string good = tree.file("a.txt");
  // A root has no parent; Windows names NUL in a path as the system call does, and the message
  // quoting an argument escapes its backslashes.
  const std::string root = platform::kTargetIsWindows ? fs::path(good).root_path().string() : "/";
  const std::string nul_answer = platform::kTargetIsWindows
                                     ? "strings passed to WinAPI cannot contain NULs"
                                     : "path doesn't exist";
  std::string quoted;
  // Doubles each backslash, so C:\a becomes C:\\a. Where paths have no backslashes the text stays
  // as it was.
  for (const char ch : good) quoted += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
  struct Case {
    json paths;
    std::string answer;
  };
  // The list cases put a good path first. If items were shown as they were checked, that path
  // would already have produced a request, and the final check for an empty record would fail. The
  // last case passes a bare string where a list is needed.
  const std::vector<Case> cases = {
      {{good, tree.path("missing.txt")}, "path doesn't exist"},
      {{good, ""}, "cannot make an empty path absolute"},
      {{good, good + std::string("\0x", 2)}, nul_answer},
      {{good, "/" + std::string(1 << 20, 'a')}, "path doesn't exist"},
      {{good, root}, "Path doesn't have a parent: " + root},
      {{good, 5},
       "invalid args `paths` for command `reveal_item_in_dir`: invalid type: integer `5`, "
       "expected a borrowed string"},
      {good, "invalid args `paths` for command `reveal_item_in_dir`: invalid type: string \"" +
                 quoted + "\", expected a sequence"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("reveal_item_in_dir", {{"paths", c.paths}}), c.answer)
        << c.paths.dump().substr(0, 80);
  }
  // An empty list is a success that asks the desktop for nothing.
  EXPECT_EQ(call("reveal_item_in_dir", {{"paths", json::array()}}), "null");
  EXPECT_TRUE(requests().empty());
}

// Windows path forms through the file system the launcher runs on: drive letters, shares, the
// extended-length prefix, a zero character and names outside ASCII. Each is either found (and
// shown in the system's own spelling) or refused with the same text on every system; only what
// Windows reads as a path of its own differs.
TEST_F(OpenerOpsTest, RevealReadsWindowsPathFormsThroughTheFileSystem) {
  TempTree tree;
  const std::string good = tree.file("a.txt");
  const std::string accented = tree.file("caf\u00e9 \u4e2d/\u00fc.txt");
  // Only Windows paths change here. Elsewhere this case repeats the good path.
  std::string slashed = good;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const bool windows = platform::kTargetIsWindows;
  const std::string missing = "path doesn't exist";
  const std::string nul = windows ? "strings passed to WinAPI cannot contain NULs" : missing;
  struct Case {
    std::string path;
    std::string answer;
    std::string shown;  // the item the file manager is asked to select, when found
  };
  // On systems other than Windows these prefixes have no special meaning: the text is an ordinary
  // relative name that does not exist, hence the same "missing" answer. Hosts under ".invalid" are
  // reserved never to resolve, so no real share can be found. The explicit lengths keep the zero
  // characters, and what follows them, in the strings.
  const std::vector<Case> cases = {
      {accented, "null", accented},
      {slashed, "null", good},
      {R"(\\?\)" + good, windows ? "null" : missing, good},
      {R"(Q:\quillmar-missing\a.txt)", missing, ""},
      {R"(Q:quillmar-missing.txt)", missing, ""},
      {R"(\\quillmar.invalid\share\a.txt)", missing, ""},
      {R"(//quillmar.invalid/share/a.txt)", missing, ""},
      {R"(\\?\Q:\quillmar-missing\a.txt)", missing, ""},
      {R"(\\?\UNC\quillmar.invalid\share\a.txt)", missing, ""},
      {good + std::string("\0.txt", 5), nul, ""},
      {R"(\\?\)" + good + std::string("\0", 1), nul, ""},
      {R"(\\quillmar.invalid\share)" + std::string("\0", 1) + R"(\a.txt)", nul, ""},
  };
  for (const auto& c : cases) {
    // Requests pile up over the loop, so each case is measured against the count just before it.
    // The first case goes from 0 to 1, while a refused one must leave the count unchanged.
    const size_t before = requests().size();
    EXPECT_EQ(call("reveal_item_in_dir", {{"paths", {c.path}}}), c.answer) << c.path;
    const auto seen = requests();
    const size_t expected = before + (c.answer == "null" ? 1 : 0);
    ASSERT_EQ(seen.size(), expected) << c.path;
    if (c.answer == "null") {
      EXPECT_EQ(seen.back().items, std::vector<std::string>{c.shown}) << c.path;
    }
  }
}

TEST_F(OpenerOpsTest, RevealMakesRelativePathsAbsoluteAgainstTheCurrentFolder) {
  TempTree tree;
  const std::string file = tree.file("dir/f.txt");
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so the worker thread resolves "./f.txt"
  // against it too. It may be put back only once call() has the answer, and must be put back
  // before the checks, so that a failing one cannot leave later tests in a folder that is about to
  // be removed.
  fs::current_path(tree.path("dir"));
  const std::string answer = call("reveal_item_in_dir", {{"paths", {"./f.txt"}}});
  fs::current_path(before);
  EXPECT_EQ(answer, "null");
  const auto seen = requests();
  ASSERT_EQ(seen.size(), 1u);
  // The current folder as the system reports it (the temporary folder may be a link).
  EXPECT_EQ(fs::path(seen[0].items.at(0)).filename(), "f.txt");
  EXPECT_TRUE(fs::equivalent(seen[0].items.at(0), file));
}

TEST_F(OpenerOpsTest, WithoutAFileManagerTheFolderOpensWithItsHandler) {
  TempTree tree;
  const std::string a = tree.file("one/a.txt");
  const std::string b = tree.file("two/b.txt");
  // With no file manager, each folder gives two requests: a ShowItems that fails, then an OpenPath
  // for the folder itself, not the file. Two folders make four, with the fallbacks at positions 1
  // and 3.
  desktop().set_file_manager({ShowItemsOutcome::Kind::NoFileManager, "ServiceUnknown"});
  EXPECT_EQ(call("reveal_item_in_dir", {{"paths", {a, b}}}), "null");
  const auto seen = requests();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].kind, Request::Kind::OpenPath);
  EXPECT_EQ(seen[1].target, tree.path("one"));
  EXPECT_EQ(seen[3].kind, Request::Kind::OpenPath);
  EXPECT_EQ(seen[3].target, tree.path("two"));

  // When the folder cannot be opened either, the call is refused at that folder.
  desktop().refuse_opening(DesktopError{"No application is registered for folders", 95});
  EXPECT_EQ(call("reveal_item_in_dir", {{"paths", {a, b}}}),
            "No application is registered for folders (os error 95)");
  // Four requests from the first call plus two for folder "one", the ShowItems and the refused
  // OpenPath. Folder "two" is never asked for.
  EXPECT_EQ(requests().size(), 6u);
}

TEST_F(OpenerOpsTest, AFileManagerThatRefusesIsLeftAtThat) {
  TempTree tree;
  const std::string a = tree.file("one/a.txt");
  const std::string b = tree.file("two/b.txt");
  desktop().set_file_manager({ShowItemsOutcome::Kind::Refused, "busy"});
  // A file manager that exists but refuses is not treated as missing: there is no OpenPath
  // fallback, the next folder is still asked for, and the call succeeds.
  EXPECT_EQ(call("reveal_item_in_dir", {{"paths", {a, b}}}), "null");
  const auto seen = requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, Request::Kind::ShowItems);
  EXPECT_EQ(seen[1].kind, Request::Kind::ShowItems);
}

TEST_F(OpenerOpsTest, ARequestThatCannotBeMadeRefusesTheCall) {
  TempTree tree;
  const std::string a = tree.file("one/a.txt");
  const std::string b = tree.file("two/b.txt");
  // As the Windows shell answers a path it cannot turn into an item identifier.
  desktop().set_file_manager(
      {ShowItemsOutcome::Kind::Failed, "Failed to convert path 'x' to ITEMIDLIST"});
  // The failure text becomes the answer as it stands, without the "(os error N)" ending that a
  // DesktopError gets.
  EXPECT_EQ(call("reveal_item_in_dir", {{"paths", {a, b}}}),
            "Failed to convert path 'x' to ITEMIDLIST");
  // Nothing more is asked after the failure.
  EXPECT_EQ(requests().size(), 1u);
}

// ---- scopes that no capability of this program grants ----

// The program's tables, plus open_path for local pages and a command scope on open_url and
// open_path, as a capability with its own scope would add.
std::shared_ptr<const Authority> widened_authority() {
  auto tables = build_access_tables("play.quillmar.com");
  EXPECT_TRUE(tables.ok());
  Scope scope;
  // "app": true admits any program as well as none, which the program's own entries do not.
  scope.allow.push_back({{"url", "https://app.example/*"}, {"app", true}});
  scope.allow.push_back({{"path", "/tmp/*"}});
  scope.deny.push_back({{"path", "/tmp/secret*"}});
  // The number 1 is the key that ties this scope to the entries pushed below, whose last field
  // repeats it. If the two differed, the scope would not be applied to these commands.
  tables->command_scopes.emplace(1, scope);
  auto main = LabelPattern::compile("main");
  for (const char* key : {"plugin:opener|open_url", "plugin:opener|open_path"}) {
    // Indexing creates the entry for open_path, which the program's tables do not grant. For
    // open_url the existing entries are cleared, leaving the scoped one as the only way in.
    auto& entries = tables->allowed[key];
    entries.clear();
    entries.push_back({ExecutionContext::local(), {*main}, {}, 1});
  }
  return std::make_shared<const Authority>(
      std::move(*tables), OriginTest(LocalOriginRule::CustomScheme, kCustomSchemes, std::nullopt));
}

class WidenedOpenerTest : public OpenerOpsTest {
 protected:
  WidenedOpenerTest() : OpenerOpsTest(widened_authority()) {}
};

TEST_F(WidenedOpenerTest, ANamedProgramGoesToTheDesktopAndInAppBrowserMeansTheDefault) {
  EXPECT_EQ(call("open_url", {{"url", "https://app.example/x"}, {"with", "firefox"}}), "null");
  // "inAppBrowser" must pass the scope like any other program name, here through "app": true, but
  // it is then dropped, so the desktop sees a request with no program.
  EXPECT_EQ(call("open_url", {{"url", "https://app.example/y"}, {"with", "inAppBrowser"}}), "null");
  // The global scope still applies, without programs.
  EXPECT_EQ(call("open_url", {{"url", "https://other.example/"}, {"with", "firefox"}}),
            "Not allowed to open url https://other.example/ with firefox");
  const auto seen = requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].program, "firefox");
  EXPECT_FALSE(seen[1].program.has_value());
}

TEST_F(WidenedOpenerTest, OpenPathFollowsThePathEntries) {
  struct Case {
    json body;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {{{"path", "/tmp/report.pdf"}}, "null"},
      {{{"path", "/tmp/secret.txt"}}, "Not allowed to open path /tmp/secret.txt"},
      {{{"path", "/etc/passwd"}}, "Not allowed to open path /etc/passwd"},
      {{{"path", "/tmp/report.pdf"}, {"with", "evince"}},
       "Not allowed to open path /tmp/report.pdf with evince"},
      {{{"path", "https://app.example/x"}}, "Not allowed to open path https://app.example/x"},
      {{{"path", std::string("/tmp/a\0b", 8)}}, "Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) EXPECT_EQ(call("open_path", c.body), c.answer) << c.body.dump();
  const auto seen = requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, Request::Kind::OpenPath);
  // The target is made absolute, which on Windows adds the current drive to "/tmp/report.pdf". The
  // test never creates that file, so the command does not depend on its being there.
  EXPECT_EQ(seen[0].target, fs::absolute("/tmp/report.pdf").string());
}

}  // namespace
}  // namespace quillmar
