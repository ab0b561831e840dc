// Creating a window: refuse a taken label, check the web engine, make the profile folder, then
// the native window with its web view, whose traffic is routed back to the application.
#include "app/window_creation.h"

#include <filesystem>
#include <system_error>

#include "app/application.h"
#include "app/assets.h"
#include "app/download_policy.h"
#include "app/error_page.h"
#include "app/page_recovery.h"
#include "bridge/posted_call.h"
#include "operations/menu_display.h"
#include "support/file_path.h"
#include "support/private_folder.h"

namespace quillmar {

platform::WindowSpec window_spec(const WindowConfig& config, const WindowIcon& icon) {
  platform::WindowSpec window;
  window.label = config.label;
  window.title = config.title;
  window.width = config.width;
  window.height = config.height;
  window.fullscreen = config.fullscreen;
  window.resizable = config.resizable;
  window.maximizable = config.maximizable;
  window.minimizable = config.minimizable;
  window.closable = config.closable;
  window.decorations = config.decorations;
  window.visible = config.visible;
  window.focus = config.focus;
  window.drag_drop = config.drag_drop_enabled;
  window.icon_rgba = icon.rgba;
  window.icon_width = icon.width;
  window.icon_height = icon.height;
  return window;
}

platform::WebViewSpec webview_spec(const WindowConfig& config, const WebViewFolders& folders,
                                   std::vector<std::string> languages,
                                   const LaunchSettings& launch) {
  platform::WebViewSpec webview;
  webview.label = config.label;
  webview.url = config.url;
  webview.profile_dir = folders.profile;
  webview.cache_dir = folders.cache;
  webview.languages = std::move(languages);
  if (!launch.trusted_cert_pem.empty()) {
    // Trusted for the game's host only (a local game server while a game is developed).
    webview.trusted_cert_pem = launch.trusted_cert_pem;
    webview.trusted_cert_host = trusted_cert_host(launch.game_host);
  }
  webview.devtools_key = launch.devtools_key;
  return webview;
}

Result<void> Application::create_window(const WindowConfig& config) {
  if (windows_.contains(config.label)) {
    return make_error("a window with label `" + config.label + "` already exists");
  }
  if (!platform_.webview_runtime_available()) {
    platform_.show_missing_runtime_dialog();
    return make_error(
        "runtime error: Could not find the webview runtime, make sure it is installed");
  }

  platform::WebViewSpec webview =
      webview_spec(config, {profile_dir(), cache_dir()}, platform_.preferred_languages(), launch_);
  webview.startup_scripts = page_scripts(config);
  // The error page holds no bridge: it asks the launcher for Retry and Quit only.
  webview.scriptless_url_prefixes = {std::string(kErrorPageUrl)};
  // The engine's profile and cache hold the player's logins and what the game stored: both are
  // made (or tightened) for the player alone before the engine writes into them.
  for (const std::string* folder : {&webview.profile_dir, &webview.cache_dir}) {
    if (folder->empty()) continue;
    if (auto made = make_private_folder(path_from_utf8(*folder)); !made) {
      return make_error("failed to create webview: " + made.message());
    }
  }

  auto entry = std::make_shared<WindowEntry>();
  entry->label = config.label;
  entry->webview_label = config.label;
  entry->origin_text = webview_origin_text(config.url);
  std::weak_ptr<WindowEntry> weak = entry;
  std::string label = config.label;

  platform::WebViewHandlers handlers;
  handlers.on_scheme_request = [this, weak](std::string_view scheme, platform::SchemeRequest head,
                                            platform::SchemeResponder responder) {
    return on_scheme_request(weak, scheme, std::move(head), std::move(responder));
  };
  handlers.on_message = [this, weak](std::string message, std::string url) {
    on_message(weak, std::move(message), std::move(url));
  };
  handlers.on_call = [this, weak](std::string message, std::string url,
                                  platform::MessageReply reply) {
    handle_posted_call(transport_, weak, message, url, std::move(reply));
  };
  handlers.on_destroyed = [this, label] { on_window_destroyed(label); };
  handlers.on_page_load = [this, weak] {
    on_document_gone(weak);
    if (auto e = weak.lock(); e && e->recovery) e->recovery->committed(e->native->webview_url());
  };
  handlers.on_load_failed = [weak](platform::LoadFailure failure) {
    if (auto e = weak.lock(); e && e->recovery) e->recovery->load_failed(std::move(failure));
  };
  handlers.on_web_process_gone = [this, weak](platform::WebProcessEnd why) {
    on_document_gone(weak);
    if (auto e = weak.lock(); e && e->recovery) e->recovery->web_process_gone(why);
  };
  handlers.on_responsiveness = [weak](bool responsive) {
    if (auto e = weak.lock(); e && e->recovery) e->recovery->responsiveness(responsive);
  };
  handlers.on_close_requested = [this, weak] { on_close_requested(weak); };
  handlers.on_window_event = [this, weak](platform::WindowEvent event) {
    on_window_event(weak, std::move(event));
  };
  // What the page created goes with its web view.
  handlers.on_webview_destroyed = [this, weak] {
    if (auto e = weak.lock()) {
      e->webview_resources.clear();
      keep_awake_.playing(e->label, false);  // its sound went with it
    }
  };
  handlers.on_download = [this](const platform::DownloadStart& download) {
    return decide_download(download, platform_);
  };
  handlers.on_menu_item = [this, weak](uint64_t serial) {
    if (auto e = weak.lock()) activate_menu_item(*this, e, serial);
  };

  auto native = platform_.create_window(window_spec(config, context_.default_window_icon), webview,
                                        std::move(handlers));
  if (!native) return native.error();
  entry->native = std::move(*native);
  entry->recovery = std::make_shared<PageRecovery>(platform_.loop(), *entry->native, config.url);
  // The application's menu, if a page set one, shows on new windows too.
  if (app_menu_) show_menu_bar(*this, *entry);
  const auto& created = *windows_.emplace(config.label, std::move(entry)).first->second;
  announce_created(created);
  return {};
}

}  // namespace quillmar
