// Paths as Linux and other POSIX systems spell them: "/" is the only separator (a backslash is
// an ordinary character of a name), a leading "/" is the root, and there are no prefixes.
#include "operations/path_flavour.h"

namespace quillmar::paths {
namespace {

class PosixFlavour final : public Flavour {
 public:
  char separator() const override { return '/'; }
  char delimiter() const override { return ':'; }
  bool is_separator(char c) const override { return c == '/'; }

  std::vector<Component> components(std::string_view path) const override {
    std::vector<Component> out;
    size_t at = 0;
    if (path.starts_with('/')) {
      out.push_back({ComponentKind::Root, 0, 1});
      at = 1;
    } else if (path == "." || path.starts_with("./")) {
      out.push_back({ComponentKind::CurDir, 0, 1});
      at = 1;
    }
    while (at < path.size()) {
      size_t end = path.find('/', at);
      if (end == std::string_view::npos) end = path.size();
      const std::string_view name = path.substr(at, end - at);
      if (name == "..") {
        out.push_back({ComponentKind::ParentDir, at, end});
      } else if (!name.empty() && name != ".") {
        out.push_back({ComponentKind::Normal, at, end});
      }
      at = end + 1;
    }
    return out;
  }

  bool is_absolute(std::string_view path) const override { return path.starts_with('/'); }

  std::string push(std::string_view base, std::string_view path) const override {
    if (is_absolute(path)) return std::string(path);
    std::string out(base);
    if (ends_with_separator(out) || out.empty()) return out.append(path);
    return out.append(1, '/').append(path);
  }
};

}  // namespace

const Flavour& posix_flavour() {
  static const PosixFlavour flavour;
  return flavour;
}

}  // namespace quillmar::paths
