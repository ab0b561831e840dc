#include "app/application.h"

#include <filesystem>
#include <system_error>

#include "app/assets.h"
#include "app/build_settings.h"
#include "app/dispatch.h"
#include "app/platform_traits.h"
#include "bridge/builtin_events.h"
#include "bridge/channel_data_queue.h"
#include "bridge/channel_fetch.h"
#include "bridge/ipc_scheme.h"
#include "bridge/posted_message.h"
#include "operations/menu_display.h"

namespace quillmar {

Application::Application(platform::Platform& platform, ApplicationContext context, Builder builder)
    : platform_(platform),
      context_(std::move(context)),
      authority_(context_.authority),
      groups_(std::move(builder.plugins)),
      command_handler_(std::move(builder.command_handler)) {
  if (!authority_) {
    // Without tables nothing is granted: every group command is refused.
    authority_ = std::make_shared<const Authority>(
        AccessTables{},
        OriginTest(platform_traits().local_origin_rule, kCustomSchemes, std::nullopt));
  }
  transport_.invoke_key = std::move(builder.invoke_key);
  transport_.loop = &platform_.loop();
  transport_.channel_data = std::make_shared<ChannelDataQueue>();
  transport_.dispatch = [this](const std::shared_ptr<WindowEntry>& window, InvokeRequest request,
                               Responder responder) {
    dispatch(*this, window, std::move(request), std::move(responder));
  };
  groups_.push_back(make_channel_fetch_group(transport_.channel_data));
  invoke_script_ = render_invoke_script(transport_.invoke_key);
}

Application::~Application() {
  // Tasks still running may wait for the main thread: its loop has ended and dropped their
  // requests, so they finish and answer.
  workers_.join();
}

Result<void> Application::setup() {
  for (const auto& config : context_.config.windows) {
    if (!config.create) continue;
    if (auto created = create_window(config); !created) return created;
  }
  return {};
}

Result<void> Application::register_group(std::unique_ptr<CommandGroup> group) {
  std::lock_guard lock(plugins_mutex_);
  for (const auto& existing : groups_) {
    if (existing->name() == group->name()) {
      return make_error("a command group named `" + std::string(group->name()) +
                        "` already exists");
    }
  }
  groups_.push_back(std::move(group));
  return {};
}

Application::Delivery Application::deliver_group_command(std::string_view group, Invocation& call) {
  std::lock_guard lock(plugins_mutex_);
  for (const auto& candidate : groups_) {
    if (candidate->name() != group) continue;
    return candidate->handle(call) ? Delivery::Handled : Delivery::CommandNotFound;
  }
  return Delivery::GroupNotFound;
}

bool Application::deliver_app_command(Invocation& call) {
  return command_handler_ && command_handler_->handle(call);
}

std::string Application::profile_dir() const {
  std::string base = platform_.data_home();
  return base.empty() ? std::string() : base + "/" + context_.config.identifier;
}

std::string Application::cache_dir() const {
  std::string base = platform_.cache_home();
  return base.empty() ? std::string() : base + "/" + context_.config.identifier;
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

  platform::WebViewSpec webview;
  webview.label = config.label;
  webview.url = config.url;
  webview.profile_dir = profile_dir();
  webview.cache_dir = cache_dir();
  webview.languages = platform_.preferred_languages();
  webview.startup_scripts = page_scripts(config);
  if (!build_settings::trusted_cert_pem.empty()) {
    // Trusted for the game's host only (a local game server in development builds).
    std::string_view host = build_settings::game_host;
    webview.trusted_cert_pem = build_settings::trusted_cert_pem;
    webview.trusted_cert_host = std::string(host.substr(0, host.rfind(':')));
  }
  if (!webview.profile_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(webview.profile_dir, ec);
    if (ec)
      return make_error("failed to create webview: " + webview.profile_dir + ": " + ec.message());
  }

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
  window.icon_rgba = context_.default_window_icon.rgba;
  window.icon_width = context_.default_window_icon.width;
  window.icon_height = context_.default_window_icon.height;

  auto entry = std::make_shared<WindowEntry>();
  entry->label = config.label;
  entry->webview_label = config.label;
  entry->origin_text = webview_origin_text(config.url);
  std::weak_ptr<WindowEntry> weak = entry;
  std::string label = config.label;

  platform::WebViewHandlers handlers;
  handlers.on_scheme_request = [this, weak](std::string_view scheme,
                                            platform::SchemeRequest request,
                                            platform::SchemeResponder responder) {
    on_scheme_request(weak, scheme, std::move(request), std::move(responder));
  };
  handlers.on_message = [this, weak](std::string message, std::string url) {
    on_message(weak, std::move(message), std::move(url));
  };
  handlers.on_destroyed = [this, label] { on_window_destroyed(label); };
  handlers.on_page_load = [this, weak] { on_document_gone(weak); };
  handlers.on_page_gone = [this, weak] { on_document_gone(weak); };
  handlers.on_close_requested = [this, weak] { on_close_requested(weak); };
  handlers.on_window_event = [this, weak](platform::WindowEvent event) {
    on_window_event(weak, std::move(event));
  };
  // What the page created goes with its web view.
  handlers.on_webview_destroyed = [weak] {
    if (auto e = weak.lock()) e->webview_resources.clear();
  };
  handlers.on_menu_item = [this, weak](uint64_t serial) {
    if (auto e = weak.lock()) activate_menu_item(*this, e, serial);
  };

  auto native = platform_.create_window(window, webview, std::move(handlers));
  if (!native) return native.error();
  entry->native = std::move(*native);
  // The application's menu, if a page set one, shows on new windows too.
  if (app_menu_) show_menu_bar(*this, *entry);
  const auto& created = *windows_.emplace(config.label, std::move(entry)).first->second;
  announce_created(created);
  return {};
}

std::shared_ptr<WindowEntry> Application::window(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<std::string> Application::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, entry] : windows_) labels.push_back(label);
  return labels;
}

std::vector<std::shared_ptr<WindowEntry>> Application::windows() const {
  std::vector<std::shared_ptr<WindowEntry>> entries;
  for (const auto& [label, entry] : windows_) entries.push_back(entry);
  return entries;
}

void Application::on_window_destroyed(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  // The native window is being torn down by the platform; release our handle after it returns.
  auto entry = std::move(it->second);
  windows_.erase(it);
  // Channel messages parked for this web view can no longer be fetched; its listeners are gone.
  transport_.channel_data->discard(entry->webview_label);
  events_.drop_webview(entry->webview_label);
  events_.emit(builtin_event::kDestroyed, nullptr, EventDelivery::window(entry->label));
  platform_.loop().post([entry = std::move(entry)] {});
  if (windows_.empty()) platform_.loop().quit(0);
}

PageScriptInputs Application::page_script_inputs(const WindowConfig& config) const {
  PageScriptInputs inputs;
  inputs.invoke_script = invoke_script_;
  inputs.window_label = config.label;
  inputs.webview_label = config.label;
  inputs.protocol_scheme = config.use_https_scheme ? "https" : "http";
  inputs.freeze_prototype = context_.config.freeze_prototype;
  inputs.pattern = context_.pattern;
  for (const auto& group : groups_) {
    if (auto script = group->page_script()) inputs.group_scripts.push_back(std::move(*script));
  }
  inputs.api_scripts = context_.global_api_scripts;
  return inputs;
}

std::vector<std::string> Application::page_scripts(const WindowConfig& config) const {
  auto scripts = assemble_page_scripts(page_script_inputs(config));
  // Test builds may add one script after the bridge's; releases have none.
  if (!build_settings::extra_startup_script.empty()) {
    scripts.emplace_back(build_settings::extra_startup_script);
  }
  return scripts;
}

void Application::on_scheme_request(const std::weak_ptr<WindowEntry>& entry,
                                    std::string_view scheme, platform::SchemeRequest request,
                                    platform::SchemeResponder responder) {
  if (scheme == "ipc") {
    handle_ipc_request(transport_, entry, std::move(request), std::move(responder));
  } else if (scheme == "shell") {
    on_shell_request(entry, std::move(request), std::move(responder));
  } else {
    platform::SchemeResponse response;
    response.status = 404;
    responder(std::move(response));
  }
}

void Application::on_shell_request(const std::weak_ptr<WindowEntry>& entry,
                                   platform::SchemeRequest request,
                                   platform::SchemeResponder responder) {
  auto window = entry.lock();
  std::string origin = window ? window->origin_text : "null";
  responder(serve_asset_request(*context_.assets, origin, request));
}

void Application::on_message(const std::weak_ptr<WindowEntry>& entry, std::string message,
                             std::string url) {
  handle_posted_message(transport_, entry, message, url);
}

}  // namespace quillmar
