// Any bytes as the JSON body of an opener call: the arguments are bound as the group binds
// them, links go through the program's scope and paths through preparation in both flavours.
// A link the scope admits must begin with one of its four prefixes and name no program; a
// prepared path must be absolute and free of zero characters.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/capabilities.h"
#include "commands/binding.h"
#include "operations/opener_scope.h"
#include "operations/reveal_paths.h"

namespace {

using namespace quillmar;

const OpenerScope& program_scope() {
  static const auto authority = build_authority("play.quillmar.com", linux_traits(), std::nullopt);
  static const OpenerScope scope = OpenerScope::from({(*authority)->global_scope("opener")});
  return scope;
}

bool starts_with_allowed_prefix(std::string_view url) {
  for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

// A file system where every path exists: preparation then fails only on its own rules.
PathSystem everything_exists(PathFlavour flavour) {
  PathSystem system;
  system.flavour = flavour;
  system.current_dir = [flavour] {
    return Result<std::string>(flavour == PathFlavour::Windows ? R"(C:\work)" : "/work");
  };
  system.exists = [](const std::string&) { return true; };
  return system;
}

void check_paths(const std::vector<std::string>& paths) {
  for (PathFlavour flavour : {PathFlavour::Posix, PathFlavour::Windows}) {
    auto groups = group_by_folder(paths, everything_exists(flavour));
    if (!groups) continue;
    for (const auto& group : *groups) {
      for (const auto& item : group.items) {
        if (item.find('\0') != std::string::npos && flavour == PathFlavour::Windows)
          __builtin_trap();
        if (flavour == PathFlavour::Posix && !item.starts_with('/')) __builtin_trap();
        if (!item.starts_with(group.folder)) __builtin_trap();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) parsed = nlohmann::json{{"url", text}, {"paths", {text}}};
  const CallBody body = parsed;

  Args link_args("open_url", body);
  auto url = link_args.required<std::string>("url");
  auto with = link_args.optional<std::string>("with");
  if (link_args.ok() && program_scope().admits(OpenerScope::Form::Url, url, with)) {
    if (with || !starts_with_allowed_prefix(url)) __builtin_trap();
  }

  Args path_args("reveal_item_in_dir", body);
  auto paths = path_args.required<std::vector<std::string>>("paths");
  if (path_args.ok()) check_paths(paths);
  return 0;
}
