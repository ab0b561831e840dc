// The path text operations in both flavours: the Windows cases (drives, shares, extended-length
// forms), the same cases as Linux spells them, properties over generated paths, and paths of
// 1 MiB (which a quadratic step would not finish).
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "operations/path_text.h"

namespace quillmar::paths {
namespace {

using Paths = std::vector<std::string>;

// These must stay above the spelling tables further down, which store their addresses:
// namespace-scope objects in one file are initialised from top to bottom.
const Flavour& win = windows_flavour();
const Flavour& nix = posix_flavour();

// ---- normalize, join, resolve ----

struct TextCase {
  std::string input;
  std::string expected;
};

// Components are taken one by one and ".." removes the name before it, so a\.\b\..\c becomes a\c.
// A lone ".." is kept, but once ".." has nothing left to remove in a longer path it vanishes,
// giving "" for "../..". A root or drive is not removed. Slashes become backslashes except inside
// a share prefix, which keeps its own spelling.
TEST(PathText, NormalizeOnWindows) {
  const TextCase cases[] = {
      {"a/./b/../c", "a\\c"},
      {".", "."},
      {"..", ".."},
      {"../..", ""},
      {"..\\", ""},  // a relative path never becomes a rooted one
      {"a\\b\\", "a\\b\\"},
      {"a/b/", "a\\b\\"},
      {"", ""},
      {"C:\\", "C:\\"},
      {"C:/a/../..", "C:\\"},
      {"C:a", "C:a"},  // drive-relative stays drive-relative
      {"C:a\\..\\b", "C:b"},
      {"\\a\\\\b", "\\a\\b"},
      {"\\\\server\\share\\a\\..\\..", "\\\\server\\share\\"},
      {"//server/share/x", "//server/share\\x"},
      {"\\\\?\\C:\\a\\..\\b", "C:\\b"},
      {"\\\\?\\C:\\a\\.\\b", "C:\\a\\b"},
      {"\\\\?\\C:\\con\\x", "\\\\?\\C:\\con\\x"},  // a device name has no classic form
      {"\\\\?\\C:\\a/b", "\\\\?\\C:\\a/b"},        // nor does a name with a slash
      {"\\\\?\\UNC\\server\\share\\a", "\\\\?\\UNC\\server\\share\\a"},
      {"a\\..\\..\\b", "b"},
      {"a\\C:\\b", "a\\C:\\b"},
      {"x y\\\xC3\xA9.txt", "x y\\\xC3\xA9.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize(win, c.input), c.expected) << c.input;
}

// Only the slash separates here, so a\b\.. is one single name and its dots are not a parent step.
// Repeated slashes shrink to one, including the pair at the start that would open a share on
// Windows.
TEST(PathText, NormalizeOnLinux) {
  const TextCase cases[] = {
      {"a/./b/../c", "a/c"},
      {".", "."},
      {"..", ".."},
      {"../..", ""},
      {"../", ""},
      {"a/b/", "a/b/"},
      {"", ""},
      {"/", "/"},
      {"//", "/"},
      {"/a/../..", "/"},
      {"a//b", "a/b"},
      {"a\\b\\..", "a\\b\\.."},  // a backslash is part of a name here
      {"a/../../b", "b"},
      {"x y/\xC3\xA9.txt", "x y/\xC3\xA9.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize(nix, c.input), c.expected) << c.input;
}

// The input is the list of elements in call order, since later ones may step back out of earlier
// ones or, for resolve, replace them.
struct ListCase {
  Paths input;
  std::string expected;
};

// The elements are strung together with separators and then normalized: C:\x\..\y gives C:\y.
// Empty elements add nothing. An empty outcome is written ".", and so is a lone "..", although
// normalize alone leaves that one as "..".
TEST(PathText, JoinOnWindows) {
  const ListCase cases[] = {
      {{"a", "b", "c"}, "a\\b\\c"},
      {{"a\\", "\\b"}, "a\\b"},
      {{"C:\\x", "..", "y"}, "C:\\y"},
      {{}, "."},
      {{".."}, "."},
      {{"", "a", ""}, "a"},
      {{"a", "C:\\b"}, "a\\C:\\b"},  // an absolute-looking element does not replace
      {{"\\\\server\\share", "x"}, "\\\\server\\share\\x"},
      {{"C:", "x"}, "C:\\x"},  // the separator after each element roots the drive
  };
  for (const auto& c : cases)
    EXPECT_EQ(join(win, c.input), c.expected) << ::testing::PrintToString(c.input);
}

// An element starting with a slash does not restart the path: "a" and "/b" give a/b. Only a root
// in the first element makes the result absolute.
TEST(PathText, JoinOnLinux) {
  const ListCase cases[] = {
      {{"a", "b", "c"}, "a/b/c"},
      {{"a/", "/b"}, "a/b"},
      {{"/x", "..", "y"}, "/y"},
      {{}, "."},
      {{".."}, "."},
      {{"", "a", ""}, "a"},
      {{"a", "/b"}, "a/b"},
      {{"/", "etc", "hosts"}, "/etc/hosts"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(join(nix, c.input), c.expected) << ::testing::PrintToString(c.input);
}

TEST(PathText, ResolveOnWindows) {
  const ListCase cases[] = {
      {{}, "C:\\work"},
      {{"C:\\a", "b"}, "C:\\a\\b"},
      {{"C:\\a", "D:\\b"}, "D:\\b"},
      {{"..", "x"}, "C:\\x"},
      {{"\\x"}, "C:\\x"},  // rooted: keeps only the current drive
      {{"a\\..\\..\\..\\.."}, "C:\\"},
      {{"D:x"}, "D:x"},  // drive-relative replaces, and stays so
      {{"\\\\?\\C:\\a\\.\\b\\..\\c"}, "C:\\a\\c"},
      {{"\\\\server\\share", "a"}, "\\\\server\\share\\a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolve(win, "C:\\work", c.input), c.expected) << ::testing::PrintToString(c.input);
  // An extended-length current directory takes "." and ".." as the system resolves them.
  EXPECT_EQ(resolve(win, "\\\\?\\C:\\work", {{"..\\x"}}), "C:\\x");
  // The rooted element keeps the drive found inside the extended-length prefix, and the result
  // still comes out in the classic form.
  EXPECT_EQ(resolve(win, "\\\\?\\C:\\work", {{"\\y"}}), "C:\\y");
}

// Unlike normalize, resolve drops a trailing separator: "./a/./b/" from /work gives /work/a/b. An
// absolute element discards both the current directory and the elements before it.
TEST(PathText, ResolveOnLinux) {
  const ListCase cases[] = {
      {{}, "/work"},       {{"/a", "b"}, "/a/b"},  {{"/a", "/b"}, "/b"},
      {{"..", "x"}, "/x"}, {{"../../../.."}, "/"}, {{"./a/./b/"}, "/work/a/b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolve(nix, "/work", c.input), c.expected) << ::testing::PrintToString(c.input);
}

// ---- the parts of a path ----

struct PartCase {
  std::string input;
  // An absent value and an empty one differ. "b.txt" has a parent that is the empty string, while
  // "C:\" has none; "name." has an empty extension, while ".profile" has none.
  std::optional<std::string> dirname, extname, basename;
};

// The three checks do not stop at a failure, so one bad path reports each wrong part. The basename
// is asked for without an ending to remove, which leaves the extension on it.
void expect_parts(const Flavour& flavour, const PartCase& c) {
  EXPECT_EQ(dirname(flavour, c.input), c.dirname) << "dirname " << c.input;
  EXPECT_EQ(extname(flavour, c.input), c.extname) << "extname " << c.input;
  EXPECT_EQ(basename(flavour, c.input, std::nullopt), c.basename) << "basename " << c.input;
}

const std::nullopt_t none = std::nullopt;

// A drive, a root or a share alone has no parts, because nothing is left once the prefix is set
// aside. Trailing separators are ignored, so a/b/ is read as a\b. A final ".." has a parent but
// neither a name nor an extension. The drive-relative C:a.x keeps "C:" as its parent, without a
// root that would change its meaning.
TEST(PathText, PartsOnWindows) {
  const PartCase cases[] = {
      {"C:\\a\\b.txt", "C:\\a", "txt", "b.txt"},
      {"C:\\", none, none, none},
      {"C:", none, none, none},
      {"\\", none, none, none},
      {"", none, none, none},
      {"\\\\server\\share", none, none, none},
      {"\\\\server\\share\\a", "\\\\server\\share\\", none, "a"},
      {"b.txt", "", "txt", "b.txt"},
      {"archive.tar.gz", "", "gz", "archive.tar.gz"},
      {".profile", "", none, ".profile"},
      {"name.", "", "", "name."},
      {"a/b/", "a", none, "b"},
      {"a\\..", "a", none, none},
      {"./a", ".", none, "a"},
      {"C:a.x", "C:", "x", "a.x"},
      {"\\\\?\\C:\\a\\b", "C:\\a", none, "b"},
      {"\\\\?\\C:\\a\\.", "C:\\a", none, none},  // "." is a component there
  };
  for (const auto& c : cases) expect_parts(win, c);
}

// With no drives or backslash rules, a\b.c is one name whose parent is empty. A name directly
// below the root has "/" as its parent, not an empty string.
TEST(PathText, PartsOnLinux) {
  const PartCase cases[] = {
      {"/a/b.txt", "/a", "txt", "b.txt"},
      {"/", none, none, none},
      {"", none, none, none},
      {"/a", "/", none, "a"},
      {"b.txt", "", "txt", "b.txt"},
      {"archive.tar.gz", "", "gz", "archive.tar.gz"},
      {".profile", "", none, ".profile"},
      {"name.", "", "", "name."},
      {"a/b/", "a", none, "b"},
      {"a/..", "a", none, none},
      {"./a", ".", none, "a"},
      {"a\\b.c", "", "c", "a\\b.c"},
  };
  for (const auto& c : cases) expect_parts(nix, c);
}

// The ending is compared as plain text, not as an extension: "txt" leaves the dot behind in "b.",
// ".TXT" does not match, and an ending equal to the whole name leaves nothing.
TEST(PathText, BasenameTakesAwayAnExactEnding) {
  struct Case {
    const Flavour* flavour;
    std::string path, ext, expected;
  };
  const Case cases[] = {
      {&win, "C:\\a\\b.txt", ".txt", "b"}, {&win, "C:\\a\\b.txt", "txt", "b."},
      {&win, "C:\\a\\b.txt", "b.txt", ""}, {&win, "C:\\a\\b.txt", ".TXT", "b.txt"},
      {&nix, "/a/b.txt", ".txt", "b"},     {&nix, "/a/b.txt", "txt", "b."},
      {&nix, "/a/b.txt", "", "b.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(basename(*c.flavour, c.path, c.ext), c.expected) << c.path << " less " << c.ext;
  }
}

TEST(PathText, IsAbsolute) {
  struct Case {
    const Flavour* flavour;
    std::string path;
    bool absolute;
  };
  const Case cases[] = {
      {&win, "C:\\x", true},
      {&win, "C:/x", true},
      {&win, "\\x", false},
      {&win, "C:x", false},
      {&win, "\\\\server\\share", true},
      {&win, "\\\\?\\C:", true},
      {&win, "\\\\?\\anything", true},
      {&win, "\\\\.\\COM1", true},
      {&win, "", false},
      {&nix, "/x", true},
      {&nix, "x", false},
      {&nix, "C:\\x", false},
      {&nix, "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.flavour->is_absolute(c.path), c.absolute) << c.path;
}

// ---- folders ----

TEST(PathText, FoldersTakePathsAsTheSystemJoinsThem) {
  struct Case {
    const Flavour* flavour;
    // The same path is given to both functions: "under" is what under_folder returns and
    // "under_resource" what under_resource_folder returns.
    std::string folder, path, under, under_resource;
  };
  // D:\x\.\y shows the difference. An ordinary folder is replaced by it and its "." is left in,
  // while the resource folder drops the drive, writes the root as "_root_" and removes the ".",
  // giving C:\app\_root_\x\y. A drive that is not at the start is a plain name to both.
  const Case cases[] = {
      {&win, "C:\\app", "..\\data\\x.json", "C:\\app\\..\\data\\x.json",
       "C:\\app\\_up_\\data\\x.json"},
      {&win, "C:\\app", "x", "C:\\app\\x", "C:\\app\\x"},
      {&win, "C:\\app", "D:\\x\\.\\y", "D:\\x\\.\\y", "C:\\app\\_root_\\x\\y"},
      {&win, "C:\\app", "\\x", "C:\\x", "C:\\app\\_root_\\x"},
      {&win, "C:\\app", "a\\C:\\b", "C:\\app\\a\\C:\\b", "C:\\app\\a\\C:\\b"},
      {&win, "C:\\app", "a\\C:", "C:\\app\\a\\C:", "C:\\app\\a\\C:"},
      {&win, "\\\\?\\C:\\app", "x", "C:\\app\\x", "C:\\app\\x"},
      {&nix, "/opt/q", "../data/x.json", "/opt/q/../data/x.json", "/opt/q/_up_/data/x.json"},
      {&nix, "/opt/q", "/etc/passwd", "/etc/passwd", "/opt/q/_root_/etc/passwd"},
      {&nix, "/opt/q", "./a/b", "/opt/q/./a/b", "/opt/q/a/b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(under_folder(*c.flavour, c.folder, c.path), c.under) << c.path;
    EXPECT_EQ(under_resource_folder(*c.flavour, c.folder, c.path), c.under_resource) << c.path;
  }
}

// The prefix stays wherever the classic form would be read differently: a doubled separator, a
// name ending in a dot or a space, a forbidden character, or a device name even with an extension.
// "console" merely begins like a device name, so it is simplified.
TEST(PathText, ExtendedLengthFormIsDroppedOnlyWhereTheClassicFormMeansTheSame) {
  const std::string long_name(250, 'n');
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"\\\\?\\C:\\", "C:\\"},
      {"\\\\?\\C:\\a\\", "C:\\a\\"},
      {"\\\\?\\C:", "\\\\?\\C:"},  // no root: not a classic absolute path
      {"\\\\?\\C:\\a\\\\b", "\\\\?\\C:\\a\\\\b"},
      {"\\\\?\\C:\\a.", "\\\\?\\C:\\a."},
      {"\\\\?\\C:\\a \\b", "\\\\?\\C:\\a \\b"},
      {"\\\\?\\C:\\a<b", "\\\\?\\C:\\a<b"},
      {"\\\\?\\C:\\LPT1.log", "\\\\?\\C:\\LPT1.log"},
      {"\\\\?\\C:\\COM\xC2\xB9", "\\\\?\\C:\\COM\xC2\xB9"},
      {"\\\\?\\C:\\console", "C:\\console"},
      {"\\\\?\\C:\\" + long_name, "C:\\" + long_name},
      {"\\\\?\\C:\\" + long_name + "\\xxxxx", "C:\\" + long_name + "\\xxxxx"},  // 259
      {"\\\\?\\C:\\" + long_name + "\\xxxxxx",
       "\\\\?\\C:\\" + long_name + "\\xxxxxx"},  // 260: beyond the classic limit
      {"\\\\?\\C:\\" + std::string(256, 'n'), "\\\\?\\C:\\" + std::string(256, 'n')},
      {"\\\\?\\UNC\\s\\share\\a", "\\\\?\\UNC\\s\\share\\a"},
  };
  for (const auto& c : cases) EXPECT_EQ(win.simplify(c.path), c.expected) << c.path;
}

// ---- properties over generated paths ----

struct Spelling {
  const Flavour* flavour;
  std::vector<std::string> prefixes;  // may end with a root
  std::vector<std::string> separators;
};

// Neither "." nor ".." nor an empty name is in this list, because the reassembling test draws from
// it directly and needs each component to be a real name.
const std::vector<std::string> kNames{"a", "bb", "c.txt", ".hidden", "x y", "\xC3\xA9", "n.tar.gz"};

// A path from prefixes, names, "." and ".." and empty components, any separator.
std::string generated_path(std::mt19937& random, const Spelling& spelling) {
  // The lists must not be empty, since the size is the divisor. Taking the remainder of the raw
  // generator output, which the C++ standard fixes for a given seed, yields the same paths on
  // every platform.
  auto pick = [&](const auto& list) { return list[random() % list.size()]; };
  std::string path = pick(spelling.prefixes);
  const size_t count = random() % 6;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) path += pick(spelling.separators);
    const auto roll = random() % 10;
    // One roll in ten each gives ".", ".." and an empty component, which doubles a separator; the
    // other seven give a name.
    path += roll == 0 ? "." : roll == 1 ? ".." : roll == 2 ? "" : pick(kNames);
  }
  if (random() % 4 == 0) path += pick(spelling.separators);
  return path;
}

// The empty prefix is listed twice to make relative paths more frequent: 2 of 8 draws here and 2
// of 4 for Linux.
const Spelling kWindows{
    &win, {"", "", "C:", "C:\\", "\\", "\\\\server\\share\\", "\\\\?\\C:\\", "D:/"}, {"\\", "/"}};
const Spelling kLinux{&nix, {"", "", "/", "./"}, {"/"}};

TEST(PathText, NormalizeIsIdempotent) {
  // One generator serves both flavours in sequence, so changing the Windows lists can also change
  // which Linux paths are drawn.
  std::mt19937 random(12);
  for (const Spelling* spelling : {&kWindows, &kLinux}) {
    for (int i = 0; i < 2000; ++i) {
      const std::string path = generated_path(random, *spelling);
      const std::string once = normalize(*spelling->flavour, path);
      EXPECT_EQ(normalize(*spelling->flavour, once), once) << path;
    }
  }
}

TEST(PathText, JoinOfOnePathIsItsNormalForm) {
  std::mt19937 random(34);
  for (const Spelling* spelling : {&kWindows, &kLinux}) {
    const Flavour& flavour = *spelling->flavour;
    for (int i = 0; i < 2000; ++i) {
      const std::string path = generated_path(random, *spelling);
      // A trailing separator survives normalize only; one added after a bare drive roots it.
      if (flavour.ends_with_separator(path)) continue;
      const auto first = flavour.components(path);
      if (first.size() == 1 && first[0].kind == ComponentKind::Prefix) continue;
      const std::string normal = normalize(flavour, path);
      // Join writes "." where normalize may give "", "." or "..", so these three are folded
      // together before the comparison.
      const bool dot = normal.empty() || normal == "." || normal == "..";
      EXPECT_EQ(join(flavour, {{path}}), dot ? std::string(".") : normal) << path;
    }
  }
}

TEST(PathText, DirnameAndBasenameReassembleThePath) {
  std::mt19937 random(56);
  for (const Spelling* spelling : {&kWindows, &kLinux}) {
    const Flavour& flavour = *spelling->flavour;
    for (int i = 0; i < 2000; ++i) {
      // The flavour's own spelling: names only, one main separator between them.
      std::string path = spelling->prefixes[random() % spelling->prefixes.size()];
      // These two prefixes are not in the flavour's own spelling, so the comparison with the
      // untouched path would not apply. Skipped rounds are not repeated, and fewer than 2000 paths
      // are checked.
      if (path == "./" || path == "D:/") continue;
      // With at least one name after the prefix, each path has both a parent and a basename, as
      // the assertion below requires.
      const size_t count = 1 + random() % 5;
      for (size_t n = 0; n < count; ++n) {
        if (n > 0) path += flavour.separator();
        path += kNames[random() % kNames.size()];
      }
      const auto parent = dirname(flavour, path);
      const auto name = basename(flavour, path, std::nullopt);
      ASSERT_TRUE(parent && name) << path;
      // A parent "C:" must be followed by the name at once: C: and a make C:a, whereas a separator
      // between them would give the different path C:\a.
      const bool bare_drive = flavour.names_follow_directly(*parent);
      const std::string joined =
          parent->empty() || flavour.ends_with_separator(*parent) || bare_drive
              ? *parent + *name
              : *parent + flavour.separator() + *name;
      // The parent of an extended-length path comes back in classic form, so the original is
      // simplified before comparing: \\?\C:\a\b splits into C:\a and b, which rejoin as C:\a\b.
      EXPECT_EQ(joined, flavour.simplify(path)) << path;
    }
  }
}

// ---- 1 MiB paths ----

std::string repeated(std::string_view piece, size_t bytes) {
  // Whole pieces are added, so the result may exceed the requested size by less than one piece.
  // The piece must not be empty, or the loop would not end.
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

TEST(PathText, MebibytePathsAreHandledWhole) {
  constexpr size_t kMiB = 1 << 20;
  for (const Flavour* flavour : {&win, &nix}) {
    const std::string sep(1, flavour->separator());
    // Each piece is 3 bytes, so this takes 349,526 names and ends with a separator. The ".." list
    // below has 524,288 steps, enough to remove them all with many to spare.
    const std::string deep = repeated("ab" + sep, kMiB);
    // Every name taken away again by a ".." of its own, and more: nothing is left.
    EXPECT_EQ(join(*flavour, {{deep, repeated(".." + sep, kMiB * 3 / 2), "x"}}), "x");
    // Here one single name is over 1 MiB long, which tests the search for the last dot and the
    // last separator rather than the number of components.
    const std::string file = deep + repeated("n", kMiB) + ".ext";
    EXPECT_EQ(extname(*flavour, file), "ext");
    // The expected parent is without the separator that ends the generated folder, because dirname
    // does not return it.
    EXPECT_EQ(dirname(*flavour, file), deep.substr(0, deep.size() - 1));
    const std::string root = sep == "/" ? "/" : "C:\\";
    EXPECT_EQ(resolve(*flavour, root, {{deep}}), root + deep.substr(0, deep.size() - 1));
  }
  // An extended-length path far beyond the classic limit keeps its form.
  const std::string verbatim = "\\\\?\\C:\\" + repeated("ab\\", kMiB);
  // Nothing may change here, not even the trailing separator, which normalize keeps.
  EXPECT_EQ(normalize(win, verbatim), verbatim);
}

}  // namespace
}  // namespace quillmar::paths
