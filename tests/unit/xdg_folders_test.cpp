// Where the known folders are on Linux, from a made-up environment, user-dirs.dirs and file
// system.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/xdg_folders.h"

namespace quillmar::platform {
namespace {

// A system the test describes: variables, files and folders that exist.
struct FakeSystem {
  // HOME and account_home name different folders, so a result shows which of the two it was built
  // from. The transparent comparator lets system() look a name up by string_view without making a
  // string first.
  std::map<std::string, std::string, std::less<>> variables{{"HOME", "/home/p"}};
  std::optional<std::string> account_home = "/home/account";
  std::map<std::string, std::string> files;
  // Paths are compared character for character and stand here without a trailing slash, so the
  // "/mnt/media/music/" of kUserDirs exists only once its last slash is dropped. A path left out,
  // such as /home/p/Documents, does not exist.
  std::set<std::string> folders{"/home/p",          "/home/account",   "/tmp",
                                "/home/p/Music",    "/home/p/Desktop", "/run/user/1000",
                                "/mnt/media/music", "/home/p/Vid\"eos"};
  std::optional<std::string> executable = "/home/p/build/quillmar";

  // The lambdas hold a pointer to this object, so the result must not outlive it. They read the
  // fields when they are called, and a missing variable or file comes back as nullopt, which keeps
  // it apart from one that is present but empty.
  XdgSystem system() const {
    return {[this](std::string_view name) -> std::optional<std::string> {
              auto found = variables.find(name);
              if (found == variables.end()) return std::nullopt;
              return found->second;
            },
            [this] { return account_home; },
            [this](const std::string& path) -> std::optional<std::string> {
              auto found = files.find(path);
              if (found == files.end()) return std::nullopt;
              return found->second;
            },
            [this](const std::string& path) { return folders.contains(path); },
            [this] { return executable; }};
  }
  // Builds a new XdgSystem for each call, so whatever a test changes in the fields counts from its
  // next call on.
  std::optional<std::string> folder(KnownFolder which) const {
    auto found = xdg_folder(which, system());
    if (!found) return std::nullopt;
    return *found;
  }
};

// Once C++ has read the literal, the videos line still holds a backslash before the inner quote,
// which the parser has to drop to arrive at the folder Vid"eos. The second music line has leading
// blanks and a comment after the closing quote, and both must be accepted.
constexpr std::string_view kUserDirs =
    "# written by xdg-user-dirs-update\n"
    "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
    "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
    "  XDG_MUSIC_DIR=\"/mnt/media/music/\"   # moved\n"
    "XDG_VIDEOS_DIR=\"$HOME/Vid\\\"eos\"\n"
    "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
    "XDG_PICTURES_DIR=\"$HOME\"\n"
    "XDG_DOWNLOAD_DIR=relative/Downloads\n"
    "XDG_TEMPLATES_DIR=\"$HOMEX/Templates\"\n";

TEST(XdgFolders, EachFolderWithTheDefaultEnvironment) {
  FakeSystem fake;
  // With XDG_CONFIG_HOME unset, the file is looked for in the default configuration folder below
  // HOME.
  fake.files["/home/p/.config/user-dirs.dirs"] = std::string(kUserDirs);
  const std::optional<std::string> none;
  // The folders named in user-dirs.dirs must exist to be answered. Cache, Config, Data,
  // Executables and Fonts are expected although the fake has no such folders, so their paths are
  // given without that check.
  const std::pair<KnownFolder, std::optional<std::string>> cases[] = {
      {KnownFolder::Home, "/home/p"},
      {KnownFolder::Desktop, "/home/p/Desktop"},
      {KnownFolder::Audio, "/mnt/media/music"},  // the last line wins
      {KnownFolder::Videos, "/home/p/Vid\"eos"},
      {KnownFolder::Documents, none},  // named, but it does not exist
      {KnownFolder::Pictures, none},   // the home folder itself: turned off
      {KnownFolder::Downloads, none},  // not quoted
      {KnownFolder::Templates, none},  // not $HOME/ nor absolute
      {KnownFolder::Public, none},     // not named
      {KnownFolder::Cache, "/home/p/.cache"},
      {KnownFolder::Config, "/home/p/.config"},
      {KnownFolder::Data, "/home/p/.local/share"},
      {KnownFolder::LocalData, "/home/p/.local/share"},
      {KnownFolder::Temp, "/tmp"},
      {KnownFolder::Runtime, none},  // no default
      {KnownFolder::Executables, "/home/p/.local/bin"},
      {KnownFolder::Fonts, "/home/p/.local/share/fonts"},
      {KnownFolder::Resources, "/home/p/build"},
  };
  for (const auto& [which, expected] : cases) {
    // The enumerator's number tells which row failed.
    EXPECT_EQ(fake.folder(which), expected) << static_cast<int>(which);
  }
}

TEST(XdgFolders, VariablesMoveTheFolders) {
  FakeSystem fake;
  // HOME ends in a slash here, yet $HOME/Music has to become /home/p/Music: a doubled slash would
  // match nothing in the fake's folders.
  fake.variables = {{"HOME", "/home/p/"},          {"XDG_CACHE_HOME", "/var/cache/p/"},
                    {"XDG_CONFIG_HOME", "/etc/p"}, {"XDG_DATA_HOME", "/srv/data"},
                    {"TMPDIR", "/home/p"},         {"XDG_RUNTIME_DIR", "/run/user/1000"},
                    {"XDG_BIN_HOME", "/opt/bin"}};
  // This is the only user-dirs.dirs in the fake, so Audio is known only if XDG_CONFIG_HOME decides
  // where the file is read.
  fake.files["/etc/p/user-dirs.dirs"] = "XDG_MUSIC_DIR=\"$HOME/Music\"\n";
  // Fonts follows XDG_DATA_HOME: /srv/data gives /srv/data/fonts.
  const std::pair<KnownFolder, std::string> cases[] = {
      {KnownFolder::Home, "/home/p"},         {KnownFolder::Audio, "/home/p/Music"},
      {KnownFolder::Cache, "/var/cache/p"},   {KnownFolder::Config, "/etc/p"},
      {KnownFolder::Data, "/srv/data"},       {KnownFolder::LocalData, "/srv/data"},
      {KnownFolder::Temp, "/home/p"},         {KnownFolder::Runtime, "/run/user/1000"},
      {KnownFolder::Executables, "/opt/bin"}, {KnownFolder::Fonts, "/srv/data/fonts"},
  };
  for (const auto& [which, expected] : cases) {
    EXPECT_EQ(fake.folder(which), expected) << static_cast<int>(which);
  }
}

TEST(XdgFolders, UnusableVariablesCountAsUnset) {
  FakeSystem fake;
  // A relative or empty value is passed over. The fallback then carries into the other defaults:
  // HOME gives way to /home/account, and the cache default becomes /home/account/.cache.
  fake.variables = {{"HOME", "relative"},
                    {"XDG_CACHE_HOME", ""},
                    {"XDG_DATA_HOME", "data"},
                    {"TMPDIR", "tmp"},
                    {"XDG_RUNTIME_DIR", "/run/user/gone"}};
  EXPECT_EQ(fake.folder(KnownFolder::Home), "/home/account");
  EXPECT_EQ(fake.folder(KnownFolder::Cache), "/home/account/.cache");
  EXPECT_EQ(fake.folder(KnownFolder::Data), "/home/account/.local/share");
  EXPECT_EQ(fake.folder(KnownFolder::Temp), "/tmp");
  EXPECT_EQ(fake.folder(KnownFolder::Runtime), std::nullopt);  // set, but it does not exist

  // Without any home folder, only what needs none is known.
  fake.account_home.reset();
  // HOME still holds "relative", so neither source gives a home folder now.
  EXPECT_EQ(fake.folder(KnownFolder::Home), std::nullopt);
  EXPECT_EQ(fake.folder(KnownFolder::Config), std::nullopt);
  EXPECT_EQ(fake.folder(KnownFolder::Audio), std::nullopt);
  EXPECT_EQ(fake.folder(KnownFolder::Temp), "/tmp");
  // An absolute XDG_CONFIG_HOME is enough by itself, as the home folder only serves the default.
  fake.variables["XDG_CONFIG_HOME"] = "/etc/p";
  EXPECT_EQ(fake.folder(KnownFolder::Config), "/etc/p");
}

TEST(XdgFolders, FoldersAreReadAfreshEachTime) {
  FakeSystem fake;
  fake.files["/home/p/.config/user-dirs.dirs"] = "XDG_MUSIC_DIR=\"$HOME/Music\"\n";
  EXPECT_EQ(fake.folder(KnownFolder::Audio), "/home/p/Music");
  // An answer kept from the first call would still be /home/p/Music.
  fake.files["/home/p/.config/user-dirs.dirs"] = "XDG_MUSIC_DIR=\"/mnt/media/music\"\n";
  EXPECT_EQ(fake.folder(KnownFolder::Audio), "/mnt/media/music");
  // The file still names this folder and only its existence changes. The answer must be nothing,
  // not the earlier /home/p/Music, which does exist.
  fake.folders.erase("/mnt/media/music");
  EXPECT_EQ(fake.folder(KnownFolder::Audio), std::nullopt);
}

TEST(XdgFolders, ResourcesOfABuildTreeAndOfAnInstalledProgram) {
  // A program directly inside a folder called bin gets share/quillmar beside that bin, with
  // whatever precedes it kept, as under /tmp/root. Others get the folder they are in.
  // /opt/binaries shows that the whole name must be bin, not just its beginning.
  const std::pair<std::string, std::string> cases[] = {
      {"/home/p/build/release/quillmar", "/home/p/build/release"},
      {"/usr/bin/quillmar", "/usr/share/quillmar"},
      {"/usr/local/bin/quillmar", "/usr/local/share/quillmar"},
      {"/tmp/root/usr/bin/quillmar", "/tmp/root/usr/share/quillmar"},
      {"/opt/binaries/quillmar", "/opt/binaries"},
  };
  for (const auto& [executable, expected] : cases) {
    EXPECT_EQ(resource_folder(executable), expected) << executable;
  }
  FakeSystem fake;
  fake.executable.reset();
  EXPECT_EQ(fake.folder(KnownFolder::Resources), std::nullopt);
}

}  // namespace
}  // namespace quillmar::platform
