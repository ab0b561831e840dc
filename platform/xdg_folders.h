// Where the known folders are on Linux and other freedesktop systems: the XDG base directories,
// the user directories of user-dirs.dirs, and the program's resource folder. Pure: what it
// reads of the system comes through XdgSystem, so tests give it any environment.
//
// | folder      | where                                                          | must exist |
// |-------------|----------------------------------------------------------------|------------|
// | Home        | $HOME, else the account's home folder                          | yes        |
// | Audio …     | the XDG_MUSIC_DIR … entries of $XDG_CONFIG_HOME/user-dirs.dirs | yes        |
// | Cache       | $XDG_CACHE_HOME, else ~/.cache                                 | no         |
// | Config      | $XDG_CONFIG_HOME, else ~/.config                               | no         |
// | Data        | $XDG_DATA_HOME, else ~/.local/share                            | no         |
// | LocalData   | the same as Data                                               | no         |
// | Temp        | $TMPDIR, else /tmp                                             | yes        |
// | Runtime     | $XDG_RUNTIME_DIR (no default)                                  | yes        |
// | Executables | $XDG_BIN_HOME, else ~/.local/bin                               | no         |
// | Fonts       | the Data folder's fonts/                                       | no         |
// | Resources   | the executable's folder; <prefix>/share/quillmar for a program  | no         |
// |             | installed as <prefix>/bin/…                                    |            |
//
// A variable that is unset, empty or not an absolute path counts as unset. The base
// directories are places programs create when they first write there, so they are answered
// whether or not they exist yet; the others are the user's or the system's and are answered
// only while they exist. A user directory that user-dirs.dirs does not name, or points at the
// home folder itself (how a user turns one off), has no folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace quillmar::platform {

struct XdgSystem {
  // An environment variable; absent when unset.
  std::function<std::optional<std::string>(std::string_view name)> variable;
  // The home folder of the user's account (the password database).
  std::function<std::optional<std::string>()> account_home;
  std::function<std::optional<std::string>(const std::string& path)> read_file;
  std::function<bool(const std::string& path)> is_directory;
  // The running program's file.
  std::function<std::optional<std::string>()> executable;
};

// The folder, or why there is none.
Result<std::string> xdg_folder(KnownFolder folder, const XdgSystem& system);

// The value user-dirs.dirs text gives `name` (XDG_MUSIC_DIR, …), with $HOME expanded; absent
// when no line names it validly. The last valid line wins, as the shell that reads it would do.
std::optional<std::string> user_dirs_entry(std::string_view text, std::string_view name,
                                           std::string_view home);

// The resource folder of a program at `executable`.
std::string resource_folder(std::string_view executable);

}  // namespace quillmar::platform
