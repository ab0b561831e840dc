/*
 * Takes path text apart into components and either rebuilds it or cuts a piece out of it.
 * normalize, join and resolve all pass through normalize_in_place, which feeds the components to a
 * Builder, while dirname, file_name, extname and basename use component positions in the original
 * text. The Flavour decides what counts as a separator, a root or a drive, so the code here stays
 * the same for each system.
 */
#include "operations/path_text.h"

#include <vector>

namespace quillmar::paths {
namespace {

// A result built component by component. Each name remembers the length the text had before
// it, so that ".." takes it away again in constant time.
class Builder {
 public:
  explicit Builder(const Flavour& flavour) : flavour_(flavour) {}

  // With POSIX rules "/a/b/../c" grows as "/", "/a", "/a/b", back to "/a", then "/a/c".
  void add_all(std::string_view path) {
    for (const Component& c : flavour_.components(path)) {
      switch (c.kind) {
        case ComponentKind::Prefix:
          text_ = c.in(path);
          drive_prefix_ = flavour_.names_follow_directly(text_);
          break;
        case ComponentKind::Root:
          // A root is added without an entry in `starts_`, so parent() can never take it away.
          text_ += flavour_.separator();
          rooted_ = true;
          break;
        case ComponentKind::CurDir:
          break;
        case ComponentKind::ParentDir:
          parent();
          break;
        case ComponentKind::Normal:
          name(c.in(path));
          break;
      }
    }
  }

  std::string take() { return std::move(text_); }

 private:
  void name(std::string_view name) {
    // Must be worked out before the push below, which makes `starts_` non-empty. Only the first
    // name follows a bare drive directly: "C:a\b" stays "C:a\b" and does not become "C:\a\b".
    const bool after_bare_drive = drive_prefix_ && !rooted_ && starts_.empty();
    // The length is saved before the separator is added, so parent() removes the separator along
    // with the name.
    starts_.push_back(text_.size());
    if (!text_.empty() && !flavour_.ends_with_separator(text_) && !after_bare_drive) {
      text_ += flavour_.separator();
    }
    text_ += name;
  }
  // Takes the last name away; nothing happens at the start or at a root.
  void parent() {
    // Leading ".." components vanish: "../a" gives "a", and "/.." gives "/".
    if (starts_.empty()) return;
    text_.resize(starts_.back());
    starts_.pop_back();
  }

  const Flavour& flavour_;
  std::string text_;
  std::vector<size_t> starts_;
  bool drive_prefix_ = false;
  bool rooted_ = false;
};

}  // namespace

std::string normalize_in_place(const Flavour& flavour, std::string_view path) {
  Builder builder(flavour);
  builder.add_all(path);
  return flavour.simplify(builder.take());
}

std::string normalize(const Flavour& flavour, std::string_view path) {
  std::string result = normalize_in_place(flavour, path);
  // The builder leaves nothing for these two. Other paths that come to nothing, such as "a/..",
  // answer the empty text.
  if (result.empty() && (path == "." || path == "..")) return std::string(path);
  // One trailing separator survives; a result that is empty or already ends with one (a root)
  // gets none, so that a relative path never turns into a rooted one.
  if (flavour.ends_with_separator(path) && !result.empty() &&
      !flavour.ends_with_separator(result)) {
    result += flavour.separator();
  }
  return result;
}

std::string join(const Flavour& flavour, std::span<const std::string> paths) {
  std::string joined;
  for (const std::string& element : paths) {
    // Elements are joined as plain text, so a later absolute one does not replace the earlier
    // ones: "a" and "/b" make "a//b/", which normalises to "a/b".
    joined += element;
    if (!element.empty() && !flavour.ends_with_separator(element)) joined += flavour.separator();
  }
  std::string result = normalize_in_place(flavour, joined);
  return result.empty() ? std::string(".") : result;
}

std::string resolve(const Flavour& flavour, std::string_view current_dir,
                    std::span<const std::string> paths) {
  std::string path(current_dir);
  // Unlike in join, an absolute element drops everything before it, the current directory
  // included.
  for (const std::string& element : paths) path = flavour.push(path, element);
  return normalize_in_place(flavour, path);
}

std::optional<std::string> dirname(const Flavour& flavour, std::string_view path) {
  const auto components = flavour.components(path);
  if (components.empty()) return std::nullopt;
  const ComponentKind last = components.back().kind;
  if (last == ComponentKind::Prefix || last == ComponentKind::Root) return std::nullopt;
  // Cutting at the end of the component before the last also drops the separators between them:
  // "a//b" gives "a". A root is itself that component, so "/a" gives "/".
  const size_t end = components.size() >= 2 ? components[components.size() - 2].end : 0;
  return flavour.simplify(std::string(path.substr(0, end)));
}

std::optional<std::string> file_name(const Flavour& flavour, std::string_view path) {
  const auto components = flavour.components(path);
  if (components.empty() || components.back().kind != ComponentKind::Normal) return std::nullopt;
  return std::string(components.back().in(path));
}

std::optional<std::string> extname(const Flavour& flavour, std::string_view path) {
  auto name = file_name(flavour, path);
  if (!name) return std::nullopt;
  const size_t dot = name->rfind('.');
  // The last dot counts, so "a.tar.gz" has the extension "gz".
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

std::optional<std::string> basename(const Flavour& flavour, std::string_view path,
                                    std::optional<std::string_view> ext) {
  auto name = file_name(flavour, path);
  if (!name) return std::nullopt;
  // `ext` is a plain suffix, dot included: "b.txt" less ".txt" is "b", but less "txt" it is "b.".
  if (ext && name->ends_with(*ext)) name->resize(name->size() - ext->size());
  return name;
}

std::string under_folder(const Flavour& flavour, std::string_view folder, std::string_view path) {
  return flavour.simplify(flavour.push(folder, path));
}

std::string under_resource_folder(const Flavour& flavour, std::string_view folder,
                                  std::string_view path) {
  // Names are added as text, never through the system's join: a name that looks like a drive
  // ("C:") must not replace the folder.
  std::string result(folder);
  auto add = [&](std::string_view name) {
    if (!result.empty() && !flavour.ends_with_separator(result)) result += flavour.separator();
    result += name;
  };
  // Nothing is resolved, only renamed: "C:\a\..\b" under Windows rules adds "_root_", "a", "_up_"
  // and "b" below the folder.
  for (const Component& c : flavour.components(path)) {
    switch (c.kind) {
      case ComponentKind::Prefix:
      case ComponentKind::CurDir:
        break;
      case ComponentKind::Root:
        add("_root_");
        break;
      case ComponentKind::ParentDir:
        add("_up_");
        break;
      case ComponentKind::Normal:
        add(c.in(path));
        break;
    }
  }
  return flavour.simplify(std::move(result));
}

}  // namespace quillmar::paths
