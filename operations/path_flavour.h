// How an operating system spells file paths: what separates components, what may stand before
// the root, and how one path is added to another. The path operations pages call (path_text.h)
// are the same steps in every flavour; the flavour answers these questions for them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::paths {

enum class ComponentKind {
  Prefix,     // a drive or share before the root (Windows only): C:, \\server\share, \\?\C:
  Root,       // the root separator; empty where a share implies a root without one
  CurDir,     // "." at the start of a relative path (elsewhere "." is skipped)
  ParentDir,  // ".."
  Normal,     // a file or folder name
};

// One component and where it stands in the text.
struct Component {
  ComponentKind kind;
  size_t begin = 0;
  size_t end = 0;
  std::string_view in(std::string_view path) const { return path.substr(begin, end - begin); }
};

class Flavour {
 public:
  virtual ~Flavour() = default;
  // The separator the operations insert, and the one between entries of a path list.
  virtual char separator() const = 0;
  virtual char delimiter() const = 0;
  // Whether `c` ends a component where a result is tested for a trailing separator.
  virtual bool is_separator(char c) const = 0;

  // The components of `path` from the front, in order. Repeated separators and "." inside the
  // path are skipped; a trailing separator adds nothing.
  virtual std::vector<Component> components(std::string_view path) const = 0;
  virtual bool is_absolute(std::string_view path) const = 0;
  // `base` with `path` added as the system's own path join does: a relative path goes below
  // `base`, an absolute one replaces it.
  virtual std::string push(std::string_view base, std::string_view path) const = 0;
  // The form a result is answered in (Windows drops a needless extended-length prefix).
  virtual std::string simplify(std::string path) const { return path; }
  // Whether a name follows this prefix without a separator when no root stands between them:
  // a bare Windows drive, where "C:" and "a" make the drive-relative "C:a".
  virtual bool names_follow_directly(std::string_view /*prefix*/) const { return false; }

  bool ends_with_separator(std::string_view text) const {
    return !text.empty() && is_separator(text.back());
  }
};

const Flavour& posix_flavour();
const Flavour& windows_flavour();

}  // namespace quillmar::paths
