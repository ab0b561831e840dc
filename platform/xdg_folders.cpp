/*
 * Turns a KnownFolder into a path using only what XdgSystem reports, and keeps no state between
 * calls. xdg_folder takes one of three routes: a base directory from a variable or a default below
 * home, a user directory looked up in user-dirs.dirs, or a rule of its own for folders such as
 * Temp and Resources. Variables pass through absolute_variable, which drops relative values and
 * trailing slashes, so later code can compare paths as text. A failed step comes back as a Result
 * error, which the helpers hand on unchanged.
 */
#include "platform/xdg_folders.h"

#include <utility>

namespace quillmar::platform {
namespace {

// A folder path without its trailing separators (the root keeps its one).
std::string trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool is_absolute(std::string_view path) {
  return path.starts_with('/');
}

// An absolute path from the variable `name`, when it gives one.
std::optional<std::string> absolute_variable(const XdgSystem& system, std::string_view name) {
  auto value = system.variable(name);
  if (!value || !is_absolute(*value)) return std::nullopt;
  // "/data//" becomes "/data" and "//" becomes "/": trimming stops at one character, so an
  // absolute path is never cut to nothing.
  return trimmed(std::move(*value));
}

// A relative $HOME is passed over silently, and the account's folder must pass the same test
// before it is used.
Result<std::string> home(const XdgSystem& system) {
  if (auto path = absolute_variable(system, "HOME")) return std::move(*path);
  if (auto account = system.account_home(); account && is_absolute(*account)) {
    return trimmed(std::move(*account));
  }
  return make_error("no home folder: $HOME is not set and the account names none");
}

// The variable's folder, or the default below the home folder.
Result<std::string> base_directory(const XdgSystem& system, std::string_view variable,
                                   std::string_view below_home) {
  // A usable variable ends the search here, so the lookup succeeds even when there is no home
  // folder at all.
  if (auto path = absolute_variable(system, variable)) return std::move(*path);
  auto base = home(system);
  if (!base) return base;
  // home() returns "/" for the root, and joining that directly would give "//.config"; the empty
  // prefix gives "/.config".
  return (*base == "/" ? std::string() : *base) + "/" + std::string(below_home);
}

// An error passes through untouched, so a lookup can be wrapped directly without testing it first.
Result<std::string> existing(const XdgSystem& system, Result<std::string> path) {
  if (path && !system.is_directory(*path)) {
    return make_error(*path + " is not an existing folder");
  }
  return path;
}

Result<std::string> user_directory(const XdgSystem& system, std::string_view name) {
  // Home is needed even when XDG_CONFIG_HOME is set: it expands $HOME in the entries and is what a
  // turned-off entry is compared with.
  auto home_path = home(system);
  if (!home_path) return home_path;
  auto config = base_directory(system, "XDG_CONFIG_HOME", ".config");
  if (!config) return config;
  const std::string file = *config + "/user-dirs.dirs";
  auto text = system.read_file(file);
  if (!text) return make_error(file + " cannot be read");
  auto path = user_dirs_entry(*text, name, *home_path);
  if (!path) return make_error(file + " names no " + std::string(name));
  *path = trimmed(std::move(*path));
  // Both sides are trimmed by now. An entry "$HOME/" expands to "/home/u/", is cut to "/home/u"
  // and so counts as turned off; untrimmed it would differ from home by its slash.
  if (*path == *home_path) return make_error(std::string(name) + " is turned off");
  return existing(system, std::move(*path));
}

// One double-quoted value of user-dirs.dirs, unescaped; absent when it is not well formed.
std::optional<std::string> quoted_value(std::string_view text) {
  if (!text.starts_with('"')) return std::nullopt;
  std::string value;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // Only blanks or a comment may follow.
      const size_t rest = text.find_first_not_of(" \t", i + 1);
      if (rest != std::string_view::npos && text[rest] != '#') return std::nullopt;
      return value;
    }
    if (c == '\\') {
      // A backslash makes the next character literal, so \" does not close the value. One at the
      // very end has nothing to escape, and the value is refused.
      if (++i == text.size()) return std::nullopt;
      value += text[i];
    } else {
      value += c;
    }
  }
  // The text ran out before a closing quote.
  return std::nullopt;
}

}  // namespace

std::optional<std::string> user_dirs_entry(std::string_view text, std::string_view name,
                                           std::string_view home) {
  // Changed only by a line that passes all the checks, so a malformed later line leaves an earlier
  // valid entry in place.
  std::optional<std::string> found;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a newline. Then end is npos, and end + 1 would wrap to 0 and read the
    // same text again forever, so the rest is emptied explicitly.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) continue;
    line.remove_prefix(start);
    // The "=" must follow the name directly, so "XDG_MUSIC_DIR2=" and "XDG_MUSIC_DIR =" are both
    // skipped. Taking at most one character with substr also copes with a line that ends right
    // after the name.
    if (!line.starts_with(name) || line.substr(name.size()).substr(0, 1) != "=") continue;
    auto value = quoted_value(line.substr(name.size() + 1));
    if (!value) continue;
    // Values are "$HOME/…" or absolute; nothing else is valid there.
    if (value->starts_with("$HOME") && (value->size() == 5 || (*value)[5] == '/')) {
      // Dropping five characters removes "$HOME" and keeps the slash: with home "/home/u",
      // "$HOME/Music" gives "/home/u/Music". "$HOMES/Music" fails the test above and is not
      // absolute either, so it is ignored.
      found = std::string(home) + value->substr(5);
    } else if (is_absolute(*value)) {
      found = std::move(*value);
    }
  }
  return found;
}

std::string resource_folder(std::string_view executable) {
  const size_t slash = executable.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // For a program directly in the root, the part before the slash would be empty.
  if (slash == 0) return "/";
  const std::string_view folder = executable.substr(0, slash);
  // Installed: <prefix>/bin/quillmar keeps its files in <prefix>/share/quillmar.
  if (folder.ends_with("/bin")) {
    // The four characters cut are "/bin": "/opt/q/bin/quillmar" gives "/opt/q/share/quillmar". The
    // file's own name plays no part.
    return std::string(folder.substr(0, folder.size() - 4)) + "/share/quillmar";
  }
  return std::string(folder);
}

Result<std::string> xdg_folder(KnownFolder folder, const XdgSystem& system) {
  switch (folder) {
    case KnownFolder::Home:
      return existing(system, home(system));
    case KnownFolder::Audio:
      return user_directory(system, "XDG_MUSIC_DIR");
    case KnownFolder::Documents:
      return user_directory(system, "XDG_DOCUMENTS_DIR");
    case KnownFolder::Downloads:
      return user_directory(system, "XDG_DOWNLOAD_DIR");
    case KnownFolder::Pictures:
      return user_directory(system, "XDG_PICTURES_DIR");
    case KnownFolder::Public:
      return user_directory(system, "XDG_PUBLICSHARE_DIR");
    case KnownFolder::Videos:
      return user_directory(system, "XDG_VIDEOS_DIR");
    case KnownFolder::Desktop:
      return user_directory(system, "XDG_DESKTOP_DIR");
    case KnownFolder::Templates:
      return user_directory(system, "XDG_TEMPLATES_DIR");
    case KnownFolder::Cache:
      return base_directory(system, "XDG_CACHE_HOME", ".cache");
    case KnownFolder::Config:
      return base_directory(system, "XDG_CONFIG_HOME", ".config");
    case KnownFolder::Data:
    case KnownFolder::LocalData:
      return base_directory(system, "XDG_DATA_HOME", ".local/share");
    case KnownFolder::Temp: {
      auto path = absolute_variable(system, "TMPDIR");
      // The default is checked too, and a TMPDIR naming a missing folder is an error rather than a
      // reason to fall back to /tmp.
      return existing(system, path ? std::move(*path) : std::string("/tmp"));
    }
    case KnownFolder::Runtime: {
      auto path = absolute_variable(system, "XDG_RUNTIME_DIR");
      if (!path) return make_error("$XDG_RUNTIME_DIR is not set");
      return existing(system, std::move(*path));
    }
    case KnownFolder::Executables:
      return base_directory(system, "XDG_BIN_HOME", ".local/bin");
    case KnownFolder::Fonts: {
      auto data = base_directory(system, "XDG_DATA_HOME", ".local/share");
      if (!data) return data;
      return *data + "/fonts";
    }
    case KnownFolder::Resources: {
      auto executable = system.executable();
      // Requiring an absolute path keeps the answer independent of the current directory;
      // resource_folder would give "." for a bare name.
      if (!executable || !is_absolute(*executable)) {
        return make_error("the program's own file cannot be found");
      }
      return resource_folder(*executable);
    }
  }
  // Reached only by a value that no case names, since each case returns.
  return make_error("unknown folder");
}

}  // namespace quillmar::platform
