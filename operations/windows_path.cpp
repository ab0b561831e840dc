// Paths as Windows spells them. Both "/" and "\" separate components, except in the
// extended-length ("verbatim") forms that begin with \\?\, which take every character literally
// and only "\" as a separator. A path may begin with a prefix:
//   C:                    a drive; without a following separator the path is drive-relative
//   \\server\share        a share, which implies a root
//   \\.\COM1              a device
//   \\?\C:  \\?\UNC\server\share  \\?\anything   the extended-length forms of the above
// The launcher on Linux does not use this flavour; it is kept exact and tested so that a Windows
// backend can take it unchanged.
#include <cctype>
#include <optional>

#include "operations/path_flavour.h"

namespace quillmar::paths {
namespace {

enum class PrefixKind { Verbatim, VerbatimUnc, VerbatimDisk, Device, Unc, Disk };

struct Prefix {
  PrefixKind kind;
  size_t length;
  bool verbatim() const {
    return kind == PrefixKind::Verbatim || kind == PrefixKind::VerbatimUnc ||
           kind == PrefixKind::VerbatimDisk;
  }
  // Every prefix but a bare drive makes the path absolute, root separator or not.
  bool implies_root() const { return kind != PrefixKind::Disk; }
};

bool any_separator(char c) {
  return c == '/' || c == '\\';
}

bool is_drive_letter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool starts_with_drive(std::string_view p) {
  return p.size() >= 2 && is_drive_letter(p[0]) && p[1] == ':';
}

// The length of the first component of `p`, up to a separator of the given rules.
size_t component_length(std::string_view p, bool verbatim) {
  for (size_t i = 0; i < p.size(); ++i) {
    if (verbatim ? p[i] == '\\' : any_separator(p[i])) return i;
  }
  return p.size();
}

std::optional<Prefix> parse_prefix(std::string_view p) {
  if (p.size() < 2 || !any_separator(p[0]) || !any_separator(p[1])) {
    if (starts_with_drive(p)) return Prefix{PrefixKind::Disk, 2};
    return std::nullopt;
  }
  // The extended-length forms are spelled with backslashes only.
  if (p.starts_with("\\\\?\\")) {
    const std::string_view rest = p.substr(4);
    if (rest.starts_with("UNC\\")) {
      const std::string_view names = rest.substr(4);
      const size_t server = component_length(names, true);
      const size_t share =
          server < names.size() ? component_length(names.substr(server + 1), true) : 0;
      return Prefix{PrefixKind::VerbatimUnc, 8 + server + (share > 0 ? 1 + share : 0)};
    }
    if (starts_with_drive(rest) && (rest.size() == 2 || rest[2] == '\\')) {
      return Prefix{PrefixKind::VerbatimDisk, 6};
    }
    return Prefix{PrefixKind::Verbatim, 4 + component_length(rest, true)};
  }
  if (p.size() >= 4 && p[2] == '.' && any_separator(p[3])) {
    return Prefix{PrefixKind::Device, 4 + component_length(p.substr(4), false)};
  }
  const std::string_view names = p.substr(2);
  const size_t server = component_length(names, false);
  if (server == 0 || server == names.size()) return std::nullopt;
  const size_t share = component_length(names.substr(server + 1), false);
  if (share == 0) return std::nullopt;
  return Prefix{PrefixKind::Unc, 2 + server + 1 + share};
}

// Whether `name` may stand in a classic (not extended-length) path and mean the same there.
bool is_classic_name(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return false;
  }
  if (name.back() == ' ' || name.back() == '.') return false;
  // Device names are reserved with any extension: CON, con.txt, "COM1 .log".
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper;
  for (char c : stem) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return false;
  if (upper.starts_with("COM") || upper.starts_with("LPT")) {
    const std::string_view number = std::string_view(upper).substr(3);
    if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') return false;
    // The superscript digits one to three also name ports.
    if (number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3") return false;
  }
  return true;
}

// Length in UTF-16 code units, which is how Windows counts path lengths.
size_t utf16_length(std::string_view text) {
  size_t units = 0;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u & 0xC0) != 0x80) ++units;  // one per sequence start
    if (u >= 0xF0) ++units;           // a surrogate pair
  }
  return units;
}

class WindowsFlavour final : public Flavour {
 public:
  char separator() const override { return '\\'; }
  char delimiter() const override { return ';'; }
  bool is_separator(char c) const override { return any_separator(c); }

  std::vector<Component> components(std::string_view path) const override {
    std::vector<Component> out;
    const auto prefix = parse_prefix(path);
    const bool verbatim = prefix && prefix->verbatim();
    auto separator_at = [&](size_t i) {
      return i < path.size() && (verbatim ? path[i] == '\\' : any_separator(path[i]));
    };
    size_t at = 0;
    if (prefix) {
      out.push_back({ComponentKind::Prefix, 0, prefix->length});
      at = prefix->length;
    }
    if (separator_at(at)) {
      out.push_back({ComponentKind::Root, at, at + 1});
      ++at;
    } else if (prefix && prefix->implies_root() && !verbatim) {
      out.push_back({ComponentKind::Root, at, at});
    } else if (!prefix && path.starts_with('.') && (path.size() == 1 || separator_at(1))) {
      out.push_back({ComponentKind::CurDir, 0, 1});
      at = 1;
    }
    while (at < path.size()) {
      size_t end = at;
      while (end < path.size() && !separator_at(end)) ++end;
      const std::string_view name = path.substr(at, end - at);
      if (name == "..") {
        out.push_back({ComponentKind::ParentDir, at, end});
      } else if (name == ".") {
        // Extended-length paths keep "." as a component of its own.
        if (verbatim) out.push_back({ComponentKind::CurDir, at, end});
      } else if (!name.empty()) {
        out.push_back({ComponentKind::Normal, at, end});
      }
      at = end + 1;
    }
    return out;
  }

  bool is_absolute(std::string_view path) const override {
    const auto prefix = parse_prefix(path);
    if (!prefix) return false;
    return prefix->implies_root() ||
           (prefix->length < path.size() && any_separator(path[prefix->length]));
  }

  std::string push(std::string_view base, std::string_view path) const override {
    // A path with a prefix of its own (even the drive-relative C:x) replaces the base.
    if (parse_prefix(path)) return std::string(path);
    const auto base_prefix = parse_prefix(base);
    if (base_prefix && base_prefix->verbatim() && !path.empty()) {
      return push_onto_verbatim(base, path);
    }
    // A rooted path keeps only the base's drive or share.
    if (!path.empty() && any_separator(path[0])) {
      return std::string(base.substr(0, base_prefix ? base_prefix->length : 0)).append(path);
    }
    std::string out(base);
    const bool bare_drive =
        base_prefix && base_prefix->kind == PrefixKind::Disk && base_prefix->length == base.size();
    if (!out.empty() && !any_separator(out.back()) && !bare_drive) out += '\\';
    return out.append(path);
  }

  std::string simplify(std::string path) const override {
    if (!path.starts_with("\\\\?\\")) return path;
    const std::string_view rest = std::string_view(path).substr(4);
    // Only a rooted drive path has a classic form that means the same.
    if (rest.size() < 3 || !starts_with_drive(rest) || rest[2] != '\\') return path;
    if (utf16_length(rest) >= 260) return path;  // the classic limit, with its terminator
    std::string_view names = rest.substr(3);
    while (!names.empty()) {
      const size_t end = names.find('\\');
      const std::string_view name = names.substr(0, end);
      if (end == std::string_view::npos) {
        if (!is_classic_name(name)) return path;
        break;
      }
      // One trailing separator is fine; an empty name inside is not.
      if (!is_classic_name(name)) return path;
      names.remove_prefix(end + 1);
    }
    return std::string(rest);
  }

  bool names_follow_directly(std::string_view prefix) const override {
    return prefix.size() == 2 && starts_with_drive(prefix);
  }

 private:
  // Extended-length paths take "." and ".." literally, so they are resolved here, component by
  // component, as the system does when it adds a path to one.
  std::string push_onto_verbatim(std::string_view base, std::string_view path) const {
    struct Part {
      ComponentKind kind;
      std::string_view text;
    };
    std::vector<Part> parts;
    for (const Component& c : components(base)) parts.push_back({c.kind, c.in(base)});
    for (const Component& c : components(path)) {
      switch (c.kind) {
        case ComponentKind::Prefix:  // a path with a prefix replaced the base above
        case ComponentKind::CurDir:
          break;
        case ComponentKind::Root:
          parts.erase(parts.begin() + 1, parts.end());
          parts.push_back({ComponentKind::Root, "\\"});
          break;
        case ComponentKind::ParentDir:
          if (!parts.empty() && parts.back().kind == ComponentKind::Normal) parts.pop_back();
          break;
        case ComponentKind::Normal:
          parts.push_back({c.kind, c.in(path)});
          break;
      }
    }
    std::string out;
    bool separate = false;
    for (const Part& part : parts) {
      if (separate && part.kind != ComponentKind::Root) out += '\\';
      out += part.kind == ComponentKind::Root ? std::string_view("\\") : part.text;
      separate = part.kind != ComponentKind::Root;
    }
    return out;
  }
};

}  // namespace

const Flavour& windows_flavour() {
  static const WindowsFlavour flavour;
  return flavour;
}

}  // namespace quillmar::paths
