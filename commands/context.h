// Everything compiled into the launcher, built once at start-up and read-only afterwards.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/config.h"

namespace quillmar {

class Authority;
class AssetTable;

struct WindowIcon {
  std::string_view rgba;  // constant data in the executable, referenced, not copied
  uint32_t width = 0;
  uint32_t height = 0;
};

struct ApplicationContext {
  AppConfig config;
  std::shared_ptr<const AssetTable> assets;
  WindowIcon default_window_icon;
  PackageInfo package_info;
  std::string pattern = "brownfield";
  std::vector<std::string_view> global_api_scripts;
  std::shared_ptr<const Authority> authority;
};

}  // namespace quillmar
