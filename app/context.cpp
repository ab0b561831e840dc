/*
 * Builds the launcher's start-up context from constants of the build alone. The window entry goes
 * into the application settings, and build_context adds the parsed version, the assets, the icon,
 * the access authority and, if enabled, the page scripts. A version or access pattern that does
 * not parse ends the construction with that error, so the caller gets a complete context or none.
 */
#include "app/context.h"

#include "app/assets.h"
#include "app/build_settings.h"
#include "app/capabilities.h"
#include "app/default_icon.h"
#include "app/platform_traits.h"
#include "bridge/page_scripts.h"

namespace quillmar {

std::string game_url(std::string_view game_host) {
  return "https://" + std::string(game_host) + "/QUILLMAR.html?mp=1";
}

namespace {

WindowConfig main_window_config() {
  WindowConfig w;
  w.label = "main";
  w.create = true;
  // The same constant goes to build_authority below, which keeps the opened page and the access
  // tables on one host.
  w.url = game_url(build_settings::game_host);
  w.drag_drop_enabled = true;
  w.center = false;
  w.width = 1280;
  w.height = 720;
  w.title = "Quillmar";
  w.fullscreen = true;
  return w;  // every other field keeps its declared default
}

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

Result<ApplicationContext> build_context() {
  ApplicationContext ctx;
  ctx.config = app_config();
  auto version = parse_semver(ctx.config.version);
  if (!version) return version.error();
  ctx.package_info = PackageInfo{"Quillmar", *version, "you", "A Shell App", "quillmar-launcher"};
  ctx.assets = std::make_shared<const AssetTable>(embedded_frontend_files());
  // Width and height must fit the pixel data: 32 * 32 * 4 = 4096 bytes.
  ctx.default_window_icon = WindowIcon{default_window_icon_rgba, 32, 32};
  auto authority =
      build_authority(build_settings::game_host, platform_traits(), ctx.config.dev_server_url);
  if (!authority) return authority.error();
  ctx.authority = std::move(*authority);
  if (ctx.config.global_api) {
    // The opener namespace joins __SHELL__, so it comes after it.
    ctx.global_api_scripts.push_back(page_script::api_global);
    ctx.global_api_scripts.push_back(page_script::opener_api);
  }
  return ctx;
}

}  // namespace quillmar
