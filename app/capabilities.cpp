/*
 * Builds the access tables that say which pages may call which group commands, and wraps them with
 * the local-origin test in an Authority. Static lists of command names become table keys, and each
 * key holds entries that pair an execution context, local or remote, with the window `main`. Local
 * pages get the whole default set; the game site gets five window commands on top of that. A
 * pattern or address that fails to compile or parse stops the build and returns its error, so no
 * partly filled table gets out.
 */
#include "app/capabilities.h"

#include <algorithm>
#include <span>

namespace quillmar {
namespace {

// Views into the constant arrays below, which live as long as the program, so nothing is copied or
// owned.
struct GroupGrant {
  std::string_view group;
  std::span<const std::string_view> commands;
};

// The default command set of each group, granted to local pages.
constexpr std::string_view kApp[] = {
    "bundle_type",       "identifier",    "name",
    "register_listener", "remove_listener", "shell_version",
    "supports_multiple_windows", "version"};
constexpr std::string_view kEvent[] = {"emit", "emit_to", "listen", "unlisten"};
constexpr std::string_view kImage[] = {"from_bytes", "from_path", "new", "rgba", "size"};
constexpr std::string_view kMenu[] = {
    "append",          "create_default",
    "get",             "insert",
    "is_checked",      "is_enabled",
    "items",           "new",
    "popup",           "prepend",
    "remove",          "remove_at",
    "set_accelerator", "set_as_app_menu",
    "set_as_help_menu_for_nsapp", "set_as_window_menu",
    "set_as_windows_menu_for_nsapp", "set_checked",
    "set_enabled",     "set_icon",
    "set_text",        "text"};
constexpr std::string_view kOpener[] = {"open_url", "reveal_item_in_dir"};
constexpr std::string_view kPath[] = {"basename", "dirname",   "extname", "is_absolute",
                                      "join",     "normalize", "resolve", "resolve_directory"};
constexpr std::string_view kResources[] = {"close"};
constexpr std::string_view kTray[] = {
    "get_by_id",  "new",      "remove_by_id",         "set_icon",
    "set_icon_as_template",   "set_icon_with_as_template", "set_menu",
    "set_show_menu_on_left_click", "set_temp_dir_path", "set_title",
    "set_tooltip", "set_visible"};
constexpr std::string_view kWebview[] = {"get_all_webviews", "internal_toggle_devtools",
                                         "webview_position", "webview_size"};
// Includes the five commands of kGameSiteWindow, so their keys already hold a local entry when the
// remote entries are added.
constexpr std::string_view kWindow[] = {
    "activity_name",   "available_monitors", "center",         "close",
    "current_monitor", "cursor_position",    "destroy",        "get_all_windows",
    "inner_position",  "inner_size",         "internal_toggle_maximize",
    "is_always_on_top", "is_closable",       "is_decorated",   "is_enabled",
    "is_focused",      "is_fullscreen",      "is_maximizable", "is_maximized",
    "is_minimizable",  "is_minimized",       "is_resizable",   "is_visible",
    "monitor_from_point", "outer_position",  "outer_size",     "primary_monitor",
    "scale_factor",    "scene_identifier",   "set_fullscreen", "set_size",
    "theme",           "title"};

// A command missing from its group's list gets no key in the tables, even if the group itself
// implements it. A new command that local pages should call must be added to the list here.
constexpr GroupGrant kLocalGrants[] = {
    {"app", kApp},       {"event", kEvent},         {"image", kImage}, {"menu", kMenu},
    {"opener", kOpener}, {"path", kPath},           {"resources", kResources},
    {"tray", kTray},     {"webview", kWebview},     {"window", kWindow},
};

// The game site's grant: window commands only, for the game to manage its own window.
constexpr std::string_view kGameSiteWindow[] = {"center", "close", "destroy", "set_fullscreen",
                                                "set_size"};

// What the link-opening group may open without further grants.
Scope opener_global_scope() {
  // Each pattern becomes an object of its own, such as {"url": "mailto:*"}. The list holds allowed
  // patterns only, so another kind of address needs a further entry.
  Scope scope;
  for (const char* url : {"mailto:*", "tel:*", "http://*", "https://*"}) {
    scope.allow.push_back(nlohmann::json{{"url", url}});
  }
  return scope;
}

// Group `window` and command `center` give the group prefix followed by `window|center`. Both
// loops in build_access_tables use this one spelling, which is how the remote entries reach the
// keys of the local ones.
std::string command_key(std::string_view group, std::string_view command) {
  std::string key(kGroupCommandPrefix);
  key.append(group).append("|").append(command);
  return key;
}

// The label pattern is compiled anew for each entry, because the entry takes it over by move. A
// window with a label that `main` does not match gets nothing from these tables.
Result<ResolvedCommand> entry_for_main(ExecutionContext context) {
  auto main = LabelPattern::compile("main");
  if (!main) return main.error();
  ResolvedCommand entry{std::move(context), {}, {}, std::nullopt};
  entry.window_patterns.push_back(std::move(*main));
  return entry;
}

}  // namespace

std::string game_site_pages_pattern(std::string_view game_host) {
  return "https://" + std::string(game_host) + "/*";
}

// The same host without a path, for an address that is the bare origin. Plain http matches neither
// pattern's text.
std::string game_site_origin_pattern(std::string_view game_host) {
  return "https://" + std::string(game_host);
}

// Every key gets one Local entry for the window `main`; the game site's keys then get one
// Remote entry per pattern, pages first, then the bare origin.
Result<AccessTables> build_access_tables(std::string_view game_host) {
  AccessTables tables;
  for (const GroupGrant& grant : kLocalGrants) {
    for (std::string_view command : grant.commands) {
      auto entry = entry_for_main(ExecutionContext::local());
      if (!entry) return entry.error();
      // Indexing creates the key on first use. No command is listed twice within a group, so each
      // key has exactly one entry after this loop.
      tables.allowed[command_key(grant.group, command)].push_back(std::move(*entry));
    }
  }

  for (std::string_view command : kGameSiteWindow) {
    // The reference stays valid through this round, since nothing else is inserted into the table
    // before the next command.
    auto& entries = tables.allowed[command_key("window", command)];
    // The key already holds its one Local entry from the default set (the game site's grant
    // admits local pages too, with the same entry); the remote entries follow it.
    if (entries.empty()) {
      // Reached only if a game site command is taken out of kWindow; the key then still starts
      // with a local entry.
      auto local = entry_for_main(ExecutionContext::local());
      if (!local) return local.error();
      entries.push_back(std::move(*local));
    }
    // With both patterns added, `window|center` ends up with three entries: local, the site's
    // pages, the bare origin.
    for (const std::string& source :
         {game_site_pages_pattern(game_host), game_site_origin_pattern(game_host)}) {
      auto pattern = RemotePattern::compile(source);
      if (!pattern) return pattern.error();
      auto remote = entry_for_main(ExecutionContext::remote(std::move(*pattern)));
      if (!remote) return remote.error();
      entries.push_back(std::move(*remote));
    }
  }

  // Keyed by group name, so it must match the name under which the link-opening plugin is
  // registered.
  tables.global_scopes.emplace("opener", opener_global_scope());
  tables.has_app_manifest = false;
  return tables;
}

// The result is shared and const: the tables are complete before anyone sees them and do not
// change afterwards.
Result<std::shared_ptr<const Authority>> build_authority(
    std::string_view game_host, const PlatformTraits& traits,
    const std::optional<std::string>& dev_server_url) {
  auto tables = build_access_tables(game_host);
  if (!tables) return tables.error();
  std::optional<Url> dev_url;
  // Without an address the origin test gets no development server. One that is given but malformed
  // is an error and is not silently ignored.
  if (dev_server_url) {
    auto parsed = parse_url(*dev_server_url);
    if (!parsed) return make_error("invalid development server URL: " + parsed.message());
    dev_url = std::move(*parsed);
  }
  OriginTest origin_test(traits.local_origin_rule, kCustomSchemes, std::move(dev_url));
  return std::shared_ptr<const Authority>(
      std::make_shared<Authority>(std::move(*tables), std::move(origin_test)));
}

}  // namespace quillmar
