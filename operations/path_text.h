// The text operations on paths that pages call through the path group, the same steps in every
// flavour. They never touch the file system, and each costs time linear in its input.
//
// Where the answers of two operations meet:
// - normalize(normalize(p)) == normalize(p) (on Windows for names without ":", which Windows
//   names cannot hold: "x\..\C:.." leaves the name "C:..", which reads as a drive next time);
// - join({p}) == normalize(p), except that join answers "." where normalize answers "", "." or
//   "..", and normalize keeps one trailing separator that join drops;
// - for a path p in the flavour's own spelling (its main separator, no "." or empty components,
//   no trailing separator) that has a parent and a file name, dirname(p) and basename(p) put
//   back together with one separator (none after a root) give p again.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "operations/path_flavour.h"

namespace quillmar::paths {

// The path with "." dropped and each ".." taking away the name before it (nothing at the start
// or at a root), without reading the current directory. A prefix or root in the middle is an
// ordinary name there: it never replaces what came before.
std::string normalize_in_place(const Flavour& flavour, std::string_view path);

// normalize_in_place, answered as pages expect: "." and ".." stay themselves, and a path that
// ends with a separator keeps one.
std::string normalize(const Flavour& flavour, std::string_view path);

// The elements, each ended with a separator unless empty or ended already, normalised in place;
// "." when nothing is left.
std::string join(const Flavour& flavour, std::span<const std::string> paths);

// `current_dir` with each element added in turn as the system's join does, then normalised.
std::string resolve(const Flavour& flavour, std::string_view current_dir,
                    std::span<const std::string> paths);

// Everything before the last component, trailing separators ignored; absent for a path that
// has no parent (the empty path, a bare root, drive or share). A single relative name has the
// empty parent.
std::optional<std::string> dirname(const Flavour& flavour, std::string_view path);

// The last component when it is a name (not a root, "." or "..").
std::optional<std::string> file_name(const Flavour& flavour, std::string_view path);

// The file name's part after its last ".", without the dot; absent without a file name, or
// when the only "." is a leading one. "name." has the empty extension.
std::optional<std::string> extname(const Flavour& flavour, std::string_view path);

// The file name less `ext` when it ends with exactly that text.
std::optional<std::string> basename(const Flavour& flavour, std::string_view path,
                                    std::optional<std::string_view> ext);

// A folder with `path` added as the system's join does, in the flavour's answer form.
std::string under_folder(const Flavour& flavour, std::string_view folder, std::string_view path);

// The resource folder with `path` added so that it can never leave the folder: prefixes and "."
// are dropped, a root becomes the name "_root_" and each ".." the name "_up_".
std::string under_resource_folder(const Flavour& flavour, std::string_view folder,
                                  std::string_view path);

}  // namespace quillmar::paths
