// Window and web view creation from a window entry: what the native window and its web view are
// told, and the order in which they are made.
#pragma once

#include <string>

#include "app/launch_settings.h"
#include "commands/config.h"
#include "commands/context.h"
#include "platform/platform.h"

namespace quillmar {

// The native window as the entry describes it, with the application's default icon.
platform::WindowSpec window_spec(const WindowConfig& config, const WindowIcon& icon);

// Where a web view keeps its data: the persistent profile and the cache.
struct WebViewFolders {
  std::string profile;
  std::string cache;
};

// The web view as the entry describes it, without its start-up scripts; it trusts the launch's
// certificate for the game host only.
platform::WebViewSpec webview_spec(const WindowConfig& config, const WebViewFolders& folders,
                                   std::vector<std::string> languages,
                                   const LaunchSettings& launch);

}  // namespace quillmar
