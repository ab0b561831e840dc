// The codes by which pages name the standard folders (`plugin:path|resolve_directory`), and
// which known folder each stands for. The table is the same on every system: the platform
// answers what a known folder is there (platform/xdg_folders.h on Linux).
#pragma once

#include <optional>
#include <string_view>

#include "commands/binding.h"
#include "platform/platform.h"

namespace quillmar {

enum class BaseDirectory {
  Audio = 1,
  Cache,
  Config,
  Data,
  LocalData,
  Document,
  Download,
  Picture,
  Public,
  Video,
  Resource,
  Temp,
  AppConfig,
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
  Desktop,
  Executable,
  Font,
  Home,
  Runtime,
  Template,
};

struct FolderRule {
  platform::KnownFolder folder;
  bool app_folder = false;  // then the folder named after the application identifier
  bool logs = false;        // then "logs"
};

FolderRule folder_rule(BaseDirectory code);

// A JSON integer from 1 to 23.
template <>
struct ArgType<BaseDirectory> {
  static constexpr std::string_view expected = "a base directory code from 1 to 23";
  static Result<BaseDirectory> from_json(const Json& value);
};

}  // namespace quillmar
