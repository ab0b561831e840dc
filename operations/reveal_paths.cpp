/*
 * Turns the paths it is given into absolute ones that exist and sorts them by parent folder, for
 * Windows and POSIX spellings. group_by_folder runs each path through prepare_path and then cuts
 * the parent from the resulting text. The Windows functions share one split into prefix and
 * components, which join_windows puts back together after changes. The current folder and the
 * existence check come from the caller's PathSystem, so the rest works on text alone.
 */
#include "operations/reveal_paths.h"

#include <algorithm>
#include <cctype>

namespace quillmar {
namespace {

constexpr std::string_view kVerbatim = R"(\\?\)";

bool is_drive_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Keeps empty pieces, so "a//b" gives "a", "" and "b", and empty text gives one empty piece. The
// views point into `text`, which has to outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Length in UTF-16 code units of valid UTF-8 text: the unit the 260-character limit counts.
size_t utf16_length(std::string_view text) {
  size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++units;  // a lead byte starts a character
    if (c >= 0xF0) ++units;           // outside the basic plane: a surrogate pair
  }
  return units;
}

// A name that the classic (non-extended) Windows path rules pass through unchanged: at most 255
// characters, no reserved character, no trailing dot or space (the system would strip it), not
// a device.
bool is_classic_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || utf16_length(name) > 255) return false;
  // Read as unsigned so that the bytes of non-ASCII characters do not count as control characters.
  // A zero byte fails here, which leaves such a path unreduced for prepare_path to refuse.
  for (unsigned char c : name) {
    if (c < 0x20 ||
        std::string_view(R"(<>:"/\|?*)").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  // A device name counts whatever its extension: "NUL.tar.gz" is cut at the first dot to "nul",
  // and "con .txt" to "con" once the space is dropped.
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  std::transform(stem.begin(), stem.end(), stem.begin(), lower);
  for (std::string_view device : {"con", "prn", "aux", "nul"}) {
    if (stem == device) return false;
  }
  if (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' &&
      stem[3] <= '9')
    return false;
  return true;
}

// ---- Windows -----------------------------------------------------------------------------

// An absolute Windows path cut into its prefix (X:, \\server\share, \\?\X:, \\?\UNC\s\s, ...)
// and the components below its root.
struct WindowsParts {
  std::string prefix;
  std::vector<std::string> components;
};

// The verbatim form is tested first because it also begins with two backslashes and would
// otherwise be read as a server path. Relative forms such as "a\b", "\a" and "C:a" give nothing.
std::optional<WindowsParts> split_absolute_windows(std::string_view path) {
  WindowsParts parts;
  std::string_view rest;
  if (path.starts_with(kVerbatim)) {
    // Only "\" separates in the verbatim form.
    std::string_view body = path.substr(kVerbatim.size());
    size_t prefix_end;
    if (body.starts_with("UNC\\")) {
      // \\?\UNC\server\share
      const size_t server_end = body.find('\\', 4);
      const size_t share_end =
          server_end == std::string_view::npos ? server_end : body.find('\\', server_end + 1);
      prefix_end = share_end;
    } else {
      prefix_end = body.find('\\');
    }
    if (prefix_end == std::string_view::npos) prefix_end = body.size();
    parts.prefix = std::string(path.substr(0, kVerbatim.size() + prefix_end));
    rest = body.substr(prefix_end);
  } else if (path.size() >= 3 && is_drive_letter(path[0]) && path[1] == ':' &&
             (path[2] == '\\' || path[2] == '/')) {
    parts.prefix = std::string(path.substr(0, 2));
    rest = path.substr(2);
  } else if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
             (path[1] == '\\' || path[1] == '/')) {
    // \\server\share (also \\.\device): the prefix ends before the separator after the share.
    const size_t server_end = path.find_first_of("\\/", 2);
    const size_t share_end = server_end == std::string_view::npos
                                 ? server_end
                                 : path.find_first_of("\\/", server_end + 1);
    const size_t prefix_end = share_end == std::string_view::npos ? path.size() : share_end;
    parts.prefix = std::string(path.substr(0, prefix_end));
    // Replaces one character by one, so the prefix keeps its length and windows_parent can use
    // that length as an offset into the original text.
    std::replace(parts.prefix.begin(), parts.prefix.end(), '/', '\\');
    rest = path.substr(prefix_end);
  } else {
    return std::nullopt;
  }
  const char separator = path.starts_with(kVerbatim) ? '\\' : 0;
  std::string current;
  for (char c : rest) {
    if (c == '\\' || (separator == 0 && c == '/')) {
      if (!current.empty()) parts.components.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.components.push_back(std::move(current));
  return parts;
}

// The root separator is written even with no components, so a prefix of "C:" alone becomes the
// root "C:\" and not the drive-relative "C:".
std::string join_windows(const WindowsParts& parts) {
  std::string out = parts.prefix + "\\";
  for (size_t i = 0; i < parts.components.size(); ++i) {
    if (i > 0) out += '\\';
    out += parts.components[i];
  }
  return out;
}

// Resolves "." and ".." (never above the root) and trims trailing dots and spaces of the last
// component, as the system's full-path function does for ordinary paths.
void normalise_windows(std::vector<std::string>& components) {
  std::vector<std::string> out;
  for (auto& component : components) {
    if (component == ".") continue;
    if (component == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(std::move(component));
  }
  // A last component made up of dots and spaces vanishes: "C:\a\..." has the pieces "a" and "...",
  // the second is trimmed to nothing and removed, which leaves "C:\a".
  if (!out.empty()) {
    std::string& last = out.back();
    while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
    if (last.empty()) out.pop_back();
  }
  components = std::move(out);
}

void append_components(std::vector<std::string>& components, std::string_view relative) {
  std::string current;
  for (char c : relative) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) components.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) components.push_back(std::move(current));
}

bool is_windows_absolute(std::string_view path) {
  return path.starts_with(kVerbatim) || split_absolute_windows(path).has_value();
}

}  // namespace

std::string no_parent_text(std::string_view path) {
  return "Path doesn't have a parent: " + std::string(path);
}

std::optional<std::string> reduce_extended_length(std::string_view path) {
  if (!path.starts_with(kVerbatim)) return std::nullopt;
  const std::string_view ordinary = path.substr(kVerbatim.size());
  if (ordinary.size() < 3 || !is_drive_letter(ordinary[0]) || ordinary[1] != ':' ||
      ordinary[2] != '\\')
    return std::nullopt;
  const std::string_view below_root = ordinary.substr(3);
  // Splitting empty text would give one empty name, which is refused, so the bare root "\\?\C:\"
  // skips the check. A doubled or trailing separator does produce such a name and blocks the
  // reduction.
  if (!below_root.empty()) {
    for (std::string_view name : split(below_root, '\\')) {
      if (!is_classic_file_name(name)) return std::nullopt;
    }
  }
  // The classic limit counts the terminating zero: 259 characters at most.
  if (utf16_length(ordinary) >= 260) return std::nullopt;
  return std::string(ordinary);
}

Result<std::string> windows_absolute(std::string_view path, std::string_view cwd) {
  if (path.empty()) return make_error(std::string(kEmptyPathText));
  // Comes before the verbatim return, so that a path passed through unchanged is checked for zero
  // characters too.
  if (path.find('\0') != std::string_view::npos) return make_error(std::string(kNulPathText));
  if (path.starts_with(kVerbatim)) return std::string(path);  // taken as it is

  WindowsParts parts;
  if (auto absolute = split_absolute_windows(path)) {
    parts = std::move(*absolute);
  } else {
    auto base = split_absolute_windows(cwd);
    if (!base) return make_error(std::string(kMissingPathText));
    parts = std::move(*base);
    std::string_view relative = path;
    // A drive letter here has no separator after it, as "X:\" was handled above. With "C:\work" as
    // the current folder, "c:a" gives "C:\work\a" and "D:a" gives "D:\a".
    if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':') {
      // X:name: relative to the current folder when it is on drive X, else to X's root.
      const bool same_drive = parts.prefix.size() == 2 && lower(parts.prefix[0]) == lower(path[0]);
      if (!same_drive) {
        parts.prefix = std::string(path.substr(0, 2));
        parts.components.clear();
      }
      relative = path.substr(2);
    } else if (path[0] == '\\' || path[0] == '/') {
      parts.components.clear();  // \name: from the root of the current folder's drive
    }
    append_components(parts.components, relative);
  }
  // Runs after joining, so a leading ".." climbs out of the current folder: "..\a" under "C:\work"
  // ends as "C:\a".
  normalise_windows(parts.components);
  return join_windows(parts);
}

// Cut from the text itself, so that the parent is always a prefix of the path: a verbatim
// path keeps its exact spelling (repeated separators included).
std::optional<std::string> windows_parent(std::string_view path) {
  auto parts = split_absolute_windows(path);
  if (!parts || parts->components.empty()) return std::nullopt;
  const std::string_view separators = path.starts_with(kVerbatim) ? "\\" : "\\/";
  // Having components means that a separator follows the prefix, so this offset lies within the
  // path: 3 for "C:\a", 7 for "\\?\C:\a".
  const size_t root_end = parts->prefix.size() + 1;  // just after the root separator
  auto trimmed = [&](std::string_view text) {
    while (text.size() > root_end && separators.find(text.back()) != std::string_view::npos)
      text.remove_suffix(1);
    return text;
  };
  // In "C:\a\\b\" the trailing separator goes first, then the cut falls at the last separator
  // left, offset 5, and trimming "C:\a\" leaves "C:\a".
  const std::string_view name_end = trimmed(path);
  const size_t last = name_end.find_last_of(separators);
  // A name directly below the root keeps the root separator: for "C:\a" the last separator is at
  // 2, before 3, so the parent is "C:\".
  if (last == std::string_view::npos || last < root_end)
    return std::string(path.substr(0, root_end));
  return std::string(trimmed(path.substr(0, last)));
}

Result<std::string> posix_absolute(std::string_view path, std::string_view cwd) {
  if (path.empty()) return make_error(std::string(kEmptyPathText));
  std::string joined;
  if (path.front() != '/') joined.append(cwd).append("/");
  joined.append(path);
  std::string out;
  for (std::string_view component : split(joined, '/')) {
    if (component.empty() || component == ".") continue;
    out.append("/").append(component);
  }
  // Input such as "/" or "/./" leaves no component, and the root still has to be spelled.
  if (out.empty()) out = "/";
  return out;
}

// Expects a form such as posix_absolute gives, without a trailing separator: "/a/b" gives "/a",
// "/a" gives "/" and the root gives nothing.
std::optional<std::string> posix_parent(std::string_view path) {
  if (path.empty() || path == "/") return std::nullopt;
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

Result<std::string> prepare_path(std::string_view path, const PathSystem& system) {
  const bool windows = system.flavour == PathFlavour::Windows;
  if (path.empty()) return make_error(std::string(kEmptyPathText));
  std::string given(path);
  if (windows) {
    // Reduction comes before the absolute step because windows_absolute returns verbatim text as
    // it stands: a reduced path gets normalised, an unreduced one does not.
    if (auto reduced = reduce_extended_length(given)) given = std::move(*reduced);
    if (given.find('\0') != std::string::npos) return make_error(std::string(kNulPathText));
  }
  const bool relative = windows ? !is_windows_absolute(given) : given.front() != '/';
  std::string cwd;
  // An absolute path leaves cwd empty, and the functions below do not read it in that case. A
  // failure to get the current folder ends the preparation.
  if (relative) {
    auto current = system.current_dir();
    if (!current) return current.error();
    cwd = std::move(*current);
  }
  auto absolute = windows ? windows_absolute(given, cwd) : posix_absolute(given, cwd);
  if (!absolute) return absolute;
  if (!system.exists(*absolute)) return make_error(std::string(kMissingPathText));
  return absolute;
}

Result<std::vector<FolderItems>> group_by_folder(const std::vector<std::string>& paths,
                                                 const PathSystem& system) {
  // Preparation finishes for the whole list before grouping starts, so a missing later path is
  // reported ahead of an earlier path that has no parent.
  std::vector<std::string> prepared;
  prepared.reserve(paths.size());
  for (const auto& path : paths) {
    auto ready = prepare_path(path, system);
    if (!ready) return ready.error();
    prepared.push_back(std::move(*ready));
  }
  std::vector<FolderItems> groups;
  for (auto& path : prepared) {
    auto folder =
        system.flavour == PathFlavour::Windows ? windows_parent(path) : posix_parent(path);
    if (!folder) return make_error(no_parent_text(path));
    // Folders match by exact spelling, and new groups go to the end, which keeps the order of
    // first appearance.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const FolderItems& g) { return g.folder == *folder; });
    if (group == groups.end()) {
      groups.push_back({std::move(*folder), {}});
      group = std::prev(groups.end());
    }
    group->items.push_back(std::move(path));
  }
  return groups;
}

}  // namespace quillmar
