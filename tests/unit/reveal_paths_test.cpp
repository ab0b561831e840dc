// Preparing paths to reveal, in both flavours, over a described file system.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "operations/reveal_paths.h"

namespace quillmar {
namespace {

// Builds a file system from a list of names. Existence is an exact comparison of strings, so a
// path is found only when the code under test asks for precisely the expected spelling. The
// functions hold their own copies of the arguments and may outlive them.
PathSystem described(PathFlavour flavour, std::string cwd, std::set<std::string> existing) {
  PathSystem system;
  system.flavour = flavour;
  system.current_dir = [cwd] { return Result<std::string>(cwd); };
  system.exists = [existing](const std::string& path) { return existing.count(path) > 0; };
  return system;
}

// The prepared path, or the error text.
std::string prepared(std::string_view path, const PathSystem& system) {
  auto result = prepare_path(path, system);
  return result ? *result : "error: " + result.message();
}

// A path with the `\\?\` prefix may lose it only if the short form names the same file. Windows
// treats the short form differently: it resolves dots, takes a slash for a separator, strips
// trailing dots and spaces, and reads names such as CON or nul.txt as devices. Anything of that
// kind gives no result.
TEST(RevealPaths, WindowsExtendedLengthReduction) {
  const std::string long_name(250, 'a');
  struct Case {
    std::string path;
    std::optional<std::string> reduced;
  };
  // The fourth path is the longest allowed: 3 for the drive, 100, a separator and 155 make 259.
  // The refused long one comes to 264. Device names match in either case and with an extension,
  // but com10 and console are ordinary names.
  const std::vector<Case> cases = {
      {R"(\\?\C:\Users\ada\file.txt)", R"(C:\Users\ada\file.txt)"},
      {R"(\\?\d:\)", R"(d:\)"},
      {R"(\\?\C:\)" + long_name, R"(C:\)" + long_name},
      {R"(\\?\C:\)" + long_name.substr(0, 100) + R"(\)" + long_name.substr(0, 155),
       R"(C:\)" + long_name.substr(0, 100) + R"(\)" + long_name.substr(0, 155)},
      // Not an ordinary drive path, or not safe to reduce.
      {R"(C:\Users)", std::nullopt},
      {R"(\\?\UNC\server\share\file)", std::nullopt},
      {R"(\\?\Volume{0}\file)", std::nullopt},
      {R"(\\?\C:)", std::nullopt},
      {R"(\\?\C:\)" + long_name + R"(\)" + std::string(10, 'b'), std::nullopt},  // 260 or more
      {R"(\\?\C:\a\..\b)", std::nullopt},
      {R"(\\?\C:\a\.\b)", std::nullopt},
      {R"(\\?\C:\a\\b)", std::nullopt},
      {R"(\\?\C:\a\)", std::nullopt},
      {R"(\\?\C:\a/b)", std::nullopt},
      {R"(\\?\C:\name.)", std::nullopt},
      {R"(\\?\C:\name )", std::nullopt},
      {R"(\\?\C:\a:b)", std::nullopt},
      {R"(\\?\C:\what?)", std::nullopt},
      {R"(\\?\C:\CON)", std::nullopt},
      {R"(\\?\C:\dir\nul.txt)", std::nullopt},
      {R"(\\?\C:\dir\Com7)", std::nullopt},
      {R"(\\?\C:\dir\com10)", R"(C:\dir\com10)"},
      {R"(\\?\C:\dir\console)", R"(C:\dir\console)"},
      {std::string(R"(\\?\C:\a)") + '\0' + "b", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reduce_extended_length(c.path), c.reduced) << c.path;
  }
  // The limit counts UTF-16 units: a character outside the basic plane takes two.
  std::string wide;
  // Each character takes 4 bytes and 2 units, so `wide` is 128 units. Two of them with drive and
  // separator make 260, which is one too many.
  for (int i = 0; i < 64; ++i) wide += "\xF0\x9F\x98\x80";
  EXPECT_FALSE(reduce_extended_length(R"(\\?\C:\)" + wide + R"(\)" + wide).has_value());
  // Dropping one character (4 bytes) leaves 258 units, which fits although the path has 512 bytes.
  // The last check uses a name of 256 letters: the whole path has 259 units and would fit, so only
  // the limit on a single name can refuse it.
  EXPECT_TRUE(reduce_extended_length(R"(\\?\C:\)" + wide + R"(\)" + wide.substr(4)).has_value());
  // A classic file name has at most 255 of them.
  EXPECT_FALSE(reduce_extended_length(R"(\\?\C:\)" + std::string(256, 'a')).has_value());
}

// The result is absolute, with single backslashes and with dots resolved, and it must exist. Both
// the empty path and a NUL have errors of their own, given instead of the one for a missing file.
TEST(RevealPaths, WindowsPreparation) {
  const auto system = described(
      PathFlavour::Windows, R"(C:\work\game)",
      {R"(C:\work\game\save.dat)", R"(C:\work\save.dat)", R"(C:\notes.txt)", R"(D:\notes.txt)",
       R"(C:\)", R"(\\server\share\doc.txt)", R"(\\?\C:\a\..\b)", R"(C:\work\game\trailing)"});
  struct Case {
    std::string path;
    std::string expected;
  };
  // A path with only a leading separator takes the drive of the current folder. `C:save.dat` is
  // relative to the current folder because that is on C, while `D:notes.txt` starts at the root of
  // D. Too many `..` stop at the root. A trailing separator, even after a file name, and trailing
  // dots and spaces are removed before the file is looked up.
  const std::vector<Case> cases = {
      {R"(save.dat)", R"(C:\work\game\save.dat)"},
      {R"(.\save.dat)", R"(C:\work\game\save.dat)"},
      {R"(..\save.dat)", R"(C:\work\save.dat)"},
      {R"(..\..\..\..\notes.txt)", R"(C:\notes.txt)"},
      {R"(C:/work//game/./save.dat)", R"(C:\work\game\save.dat)"},
      {R"(\notes.txt)", R"(C:\notes.txt)"},
      {R"(C:save.dat)", R"(C:\work\game\save.dat)"},
      {R"(D:notes.txt)", R"(D:\notes.txt)"},
      {R"(D:\notes.txt)", R"(D:\notes.txt)"},
      {R"(\\server\share\doc.txt)", R"(\\server\share\doc.txt)"},
      {R"(//server/share/doc.txt)", R"(\\server\share\doc.txt)"},
      {R"(\\?\C:\work\game\save.dat)", R"(C:\work\game\save.dat)"},
      {R"(\\?\C:\a\..\b)", R"(\\?\C:\a\..\b)"},  // kept verbatim: not safe to reduce
      {R"(C:\work\game\trailing. .)", R"(C:\work\game\trailing)"},
      {"", "error: cannot make an empty path absolute"},
      {R"(missing.dat)", "error: path doesn't exist"},
      {R"(D:\notes.txt\)", R"(D:\notes.txt)"},
      {std::string(R"(\\?\C:\a)") + '\0', "error: strings passed to WinAPI cannot contain NULs"},
      {std::string("save") + '\0' + ".dat", "error: strings passed to WinAPI cannot contain NULs"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(prepared(c.path, system), c.expected) << c.path;
  }
}

// Here `..` stays in the path, because the folder before it may be a link and cutting both would
// then name another file. Single dots, repeated slashes and a trailing slash do go.
TEST(RevealPaths, PosixPreparation) {
  const auto system = described(PathFlavour::Posix, "/home/ada/game",
                                {"/home/ada/game/save.dat", "/home/ada/save.dat", "/",
                                 "/home/ada/game/../save.dat", "/tmp/a b"});
  struct Case {
    std::string path;
    std::string expected;
  };
  // A backslash is an ordinary character in this flavour, so the name ending in one is a different
  // file. The path with a NUL would match an existing file if it were cut there, so it has to be
  // compared in full. The last path is over a million characters long and must fail like any other
  // missing file.
  const std::vector<Case> cases = {
      {"save.dat", "/home/ada/game/save.dat"},
      {"./save.dat", "/home/ada/game/save.dat"},
      {"../save.dat", "/home/ada/game/../save.dat"},  // the file system resolves ".."
      {"/home//ada/./save.dat", "/home/ada/save.dat"},
      {"/home/ada/save.dat/", "/home/ada/save.dat"},
      {"/tmp/a b", "/tmp/a b"},
      {"/", "/"},
      {"", "error: cannot make an empty path absolute"},
      {"missing.dat", "error: path doesn't exist"},
      {"/home/ada/save.dat\\", "error: path doesn't exist"},
      {std::string("/home/ada/save.dat") + '\0' + "x", "error: path doesn't exist"},
      {"/" + std::string(1 << 20, 'a'), "error: path doesn't exist"},
  };
  for (const auto& c : cases) {
    // Only the first 64 characters are printed, because of the very long path.
    EXPECT_EQ(prepared(c.path, system), c.expected) << c.path.substr(0, 64);
  }
}

TEST(RevealPaths, TheCurrentFolderIsAskedOnlyForRelativePaths) {
  PathSystem system = described(PathFlavour::Posix, "", {"/a"});
  // Asking for the current folder now fails, as it does when the folder was deleted. An absolute
  // path must still work, and a relative one must pass that error on unchanged.
  system.current_dir = [] {
    return Result<std::string>(make_error("No such file or directory (os error 2)"));
  };
  EXPECT_EQ(prepared("/a", system), "/a");
  EXPECT_EQ(prepared("a", system), "error: No such file or directory (os error 2)");
}

// Works on the text alone, without a file system. A root has no parent, and a network share counts
// as a root that keeps its closing backslash: the parent of `\\server\share\a` is
// `\\server\share\`.
TEST(RevealPaths, Parents) {
  struct Case {
    std::string path;
    std::optional<std::string> parent;
  };
  const std::vector<Case> windows = {
      {R"(C:\a\b.txt)", R"(C:\a)"},
      {R"(C:\a)", R"(C:\)"},
      {R"(C:\)", std::nullopt},
      {R"(\\server\share\a)", R"(\\server\share\)"},
      {R"(\\server\share\)", std::nullopt},
      {R"(\\?\C:\a\b)", R"(\\?\C:\a)"},
      {R"(\\?\C:\)", std::nullopt},
      {R"(\\?\C:\a\\b)", R"(\\?\C:\a)"},  // verbatim: spelled as given, a prefix of the path
      {R"(\\?\UNC\server\share\a)", R"(\\?\UNC\server\share\)"},
  };
  for (const auto& c : windows) EXPECT_EQ(windows_parent(c.path), c.parent) << c.path;
  // The name `..` is treated like any other last part, so "/a/.." gives "/a" and not the root.
  const std::vector<Case> posix = {
      {"/a/b.txt", "/a"},
      {"/a", "/"},
      {"/", std::nullopt},
      {"/a/..", "/a"},
  };
  for (const auto& c : posix) EXPECT_EQ(posix_parent(c.path), c.parent) << c.path;
}

// A folder takes its place in the result when its first item appears, and a later item joins it
// there: "/x/b" comes after "/y/c" but goes into the first group. Items keep the order in which
// they were given.
TEST(RevealPaths, GroupsByFolderInFirstSeenOrder) {
  const auto system = described(PathFlavour::Posix, "/", {"/x/a", "/x/b", "/y/c", "/", "/x"});
  auto groups = group_by_folder({"/x/a", "/y/c", "/x/b"}, system);
  ASSERT_TRUE(groups.ok()) << groups.message();
  ASSERT_EQ(groups->size(), 2u);
  EXPECT_EQ((*groups)[0].folder, "/x");
  EXPECT_EQ((*groups)[0].items, (std::vector<std::string>{"/x/a", "/x/b"}));
  EXPECT_EQ((*groups)[1].folder, "/y");
  EXPECT_EQ((*groups)[1].items, (std::vector<std::string>{"/y/c"}));

  // Every path is prepared before any is grouped: the first preparation failure decides.
  struct Case {
    std::vector<std::string> paths;
    std::string error;
  };
  // The second case shows the two passes: "/" exists but has no parent, yet the error is about
  // "/missing", because preparing fails before any parent is looked for. In the third, the empty
  // path comes before the missing one and decides.
  const std::vector<Case> failures = {
      {{"/x/a", "/"}, "Path doesn't have a parent: /"},
      {{"/", "/missing"}, "path doesn't exist"},
      {{"/x/a", "", "/missing"}, "cannot make an empty path absolute"},
  };
  for (const auto& c : failures) {
    auto result = group_by_folder(c.paths, system);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), c.error);
  }

  // The prefix is removed during preparation, so the error names `C:\` and not the path as it was
  // given.
  const auto windows = described(PathFlavour::Windows, R"(C:\)", {R"(C:\)", R"(D:\)"});
  auto root = group_by_folder({R"(\\?\C:\)"}, windows);
  ASSERT_FALSE(root.ok());
  EXPECT_EQ(root.message(), R"(Path doesn't have a parent: C:\)");
}

}  // namespace
}  // namespace quillmar
