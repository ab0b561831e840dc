// Preparing the paths a page asks to reveal in the file manager: made absolute, checked to
// exist, grouped by the folder that holds them. Both flavours are pure functions over a
// description of the file system, so the Windows rules are tested on any machine:
//
// - Windows: a path in the extended-length form \\?\X:\... is first reduced to its ordinary
//   form when that is safe (a drive path under the classic 260-character limit whose
//   components are all valid classic file names); then made absolute against the current
//   folder (drive-relative and root-relative forms included, "." and ".." resolved, "/" read
//   as "\"). A zero character cannot reach the system's wide-string calls.
// - POSIX: a relative path is joined to the current folder; "." components and repeated
//   separators go, ".." stays (the file system resolves it).
//
// Then, in both, the path must exist, and it must have a parent folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace quillmar {

enum class PathFlavour { Posix, Windows };

inline constexpr std::string_view kEmptyPathText = "cannot make an empty path absolute";
inline constexpr std::string_view kMissingPathText = "path doesn't exist";
inline constexpr std::string_view kNulPathText = "strings passed to WinAPI cannot contain NULs";
// "Path doesn't have a parent: {}"
std::string no_parent_text(std::string_view path);

// What preparation needs to know of the file system.
struct PathSystem {
  PathFlavour flavour = PathFlavour::Posix;
  // The program's current folder, asked only when a relative path needs it.
  std::function<Result<std::string>()> current_dir;
  // Whether the path's file system information can be read (the path is absolute).
  std::function<bool(const std::string&)> exists;
};

// \\?\X:\rest reduced to X:\rest when that names the same file: nothing for other paths.
std::optional<std::string> reduce_extended_length(std::string_view path);

// The absolute form of `path`; `cwd` is absolute in the same flavour.
Result<std::string> windows_absolute(std::string_view path, std::string_view cwd);
Result<std::string> posix_absolute(std::string_view path, std::string_view cwd);

// The folder holding an absolute path, or nothing for a root.
std::optional<std::string> windows_parent(std::string_view path);
std::optional<std::string> posix_parent(std::string_view path);

// One path, ready for the file manager: reduced, absolute, existing.
Result<std::string> prepare_path(std::string_view path, const PathSystem& system);

struct FolderItems {
  std::string folder;
  std::vector<std::string> items;  // prepared paths, in the order given
};

// Prepares every path in order (the first failure refuses them all) and groups them by
// folder, folders in the order they first appear.
Result<std::vector<FolderItems>> group_by_folder(const std::vector<std::string>& paths,
                                                 const PathSystem& system);

}  // namespace quillmar
