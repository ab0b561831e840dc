/*
 * Assembles the launcher's start-up context: window and application settings, package details,
 * local assets, icon, access authority and page scripts. The settings are written as constants;
 * build_context then puts the launch settings' address into the main window's entry, resolves the
 * address of each window and adds the parts whose texts have to parse. The first failure is
 * returned and the half-built context is dropped. Where the compiler can evaluate the window entry
 * during the build, a static assertion also checks it against the fields that window creation
 * ignores.
 */
#include "app/compiled_context.h"

#include "app/assets.h"
#include "app/build_settings.h"
#include "app/capabilities.h"
#include "app/default_icon.h"
#include "bridge/page_scripts.h"
#include "commands/platform_traits.h"
#include "support/url.h"

namespace quillmar {

Result<std::string> resolve_window_url(std::string_view url) {
  // Absolute text is tried first and comes back in its parsed form, so the front end's origin
  // matters only for text that does not parse on its own.
  if (auto absolute = parse_url(url)) return absolute->href();
  // A path in the front end ("index.html", "/settings"): on the front end's origin.
  auto base = parse_url(platform_traits().local_origin() + "/");
  if (!base) return base.error();
  auto inside = parse_url(url, &*base);
  // The relative parse alone is too lenient: empty text would resolve to the origin's root. Text
  // with a colon that gets this far has already failed as an absolute URL, so it is refused rather
  // than taken for a path; a path such as /a:b is refused with it.
  if (!inside || url.empty() || url.find(':') != std::string_view::npos) {
    return make_error("`" + std::string(url) + "` is neither an absolute URL nor a path");
  }
  return inside->href();
}

namespace {

QUILLMAR_CONFIG_CONSTEXPR WindowConfig main_window_config() {
  WindowConfig w;
  // build_context finds this entry by its label to put in the launch address, so the two texts
  // must change together.
  w.label = "main";
  w.create = true;
  // Only a starting value: build_context replaces it with settings.game_url before resolving it.
  w.url = game_url(build_settings::game_host);
  w.drag_drop_enabled = true;
  // One of the fields the static assertion compares, so this compiles there only while false is
  // also the declared default.
  w.center = false;
  w.width = 1280;
  w.height = 720;
  w.title = "Quillmar";
  w.fullscreen = true;
  return w;  // every other field keeps its declared default
}

#if QUILLMAR_CONSTEXPR_CONFIG
// The fields that window creation does not apply (app/window_creation.cpp): each must keep its
// declared default, so that setting one in an entry cannot silently do nothing. A field that
// creation learns to apply leaves this list.
constexpr bool unapplied_fields_hold_defaults(const WindowConfig& w) {
  WindowConfig d{};  // not const: GCC 12 cannot constant-evaluate a const std::string
  // prevent_overflow, window_effects and background_color are not compared with d: they must
  // simply test false, that is, be unset.
  return w.user_agent == d.user_agent && w.center == d.center && w.x == d.x && w.y == d.y &&
         w.min_width == d.min_width && w.min_height == d.min_height && w.max_width == d.max_width &&
         w.max_height == d.max_height && !w.prevent_overflow && w.focusable == d.focusable &&
         w.transparent == d.transparent && w.maximized == d.maximized &&
         w.always_on_bottom == d.always_on_bottom && w.always_on_top == d.always_on_top &&
         w.visible_on_all_workspaces == d.visible_on_all_workspaces &&
         w.content_protected == d.content_protected && w.skip_taskbar == d.skip_taskbar &&
         w.window_classname == d.window_classname && w.theme == d.theme &&
         w.title_bar_style == d.title_bar_style &&
         w.traffic_light_position == d.traffic_light_position && w.hidden_title == d.hidden_title &&
         w.accept_first_mouse == d.accept_first_mouse &&
         w.tabbing_identifier == d.tabbing_identifier &&
         w.additional_browser_args == d.additional_browser_args && w.shadow == d.shadow &&
         !w.window_effects && w.incognito == d.incognito && w.parent == d.parent &&
         w.proxy_url == d.proxy_url && w.zoom_hotkeys_enabled == d.zoom_hotkeys_enabled &&
         w.browser_extensions_enabled == d.browser_extensions_enabled && w.devtools == d.devtools &&
         !w.background_color && w.background_throttling == d.background_throttling &&
         w.javascript_disabled == d.javascript_disabled &&
         w.allow_link_preview == d.allow_link_preview &&
         w.disable_input_accessory_view == d.disable_input_accessory_view &&
         w.data_directory == d.data_directory &&
         w.data_store_identifier == d.data_store_identifier &&
         w.scroll_bar_style == d.scroll_bar_style && w.activity_name == d.activity_name &&
         w.created_by_activity_name == d.created_by_activity_name &&
         w.requested_by_scene_identifier == d.requested_by_scene_identifier &&
         w.general_autofill_enabled == d.general_autofill_enabled;
}

// Checks the same function that app_config calls at run time. The url is not among the compared
// fields, so replacing it later does not bypass the check.
static_assert(unapplied_fields_hold_defaults(main_window_config()),
              "the main window's entry sets a field that window creation does not apply");
#endif

AppConfig app_config() {
  AppConfig c;
  c.product_name = "Quillmar";
  c.executable_name = "Quillmar";
  c.version = "0.1.0";
  c.identifier = "com.quillmar.launcher";
  c.windows.push_back(main_window_config());
  c.global_api = true;
  c.freeze_prototype = false;
  c.frontend_dir = "../src";
  c.webview_runtime = WebviewRuntime{WebviewRuntimeKind::DownloadBootstrapper, true, {}};
  c.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                    "icons/icon.icns", "icons/icon.ico"};
  return c;
}

}  // namespace

Result<ApplicationContext> build_context(const LaunchSettings& settings) {
  ApplicationContext ctx;
  ctx.config = app_config();
  // Taken by reference, because the resolved address has to end up in the stored configuration.
  for (WindowConfig& window : ctx.config.windows) {
    // Done before resolving, so that the launch address passes the same parsing as a compiled-in
    // one.
    if (window.label == "main") window.url = settings.game_url;
    auto url = resolve_window_url(window.url);
    if (!url)
      return make_error("the window `" + window.label + "` has no valid url: " + url.message());
    window.url = std::move(*url);
  }
  auto version = parse_semver(ctx.config.version);
  if (!version) return version.error();
  ctx.package_info = PackageInfo{"Quillmar", *version, "you", "A Shell App", "quillmar-launcher"};
  ctx.assets = std::make_shared<const AssetTable>(embedded_frontend_files());
  // The size must match the pixel data: 32 * 32 pixels of 4 bytes are 4096 bytes.
  ctx.default_window_icon = WindowIcon{default_window_icon_rgba, 32, 32};
  // The tables are built from game_host while the window opens game_url, so the launch settings
  // must keep both on the same host for the opened page to count as the game's.
  auto authority =
      build_authority(settings.game_host, platform_traits(), ctx.config.dev_server_url);
  if (!authority) return authority.error();
  ctx.authority = std::move(*authority);
  // With global_api off, the script list stays empty.
  if (ctx.config.global_api) {
    // The opener namespace joins __SHELL__, so it comes after it.
    ctx.global_api_scripts.push_back(page_script::api_global);
    ctx.global_api_scripts.push_back(page_script::opener_api);
  }
  return ctx;
}

Result<ApplicationContext> build_context() {
  return build_context(shipped_launch_settings());
}

}  // namespace quillmar
