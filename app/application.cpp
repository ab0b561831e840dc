#include "app/application.h"

#include "app/assets.h"
#include "app/build_settings.h"
#include "app/error_page.h"
#include "app/page_recovery.h"
#include "bridge/builtin_events.h"
#include "bridge/channel_fetch.h"
#include "bridge/ipc_scheme.h"
#include "bridge/posted_message.h"
#include "commands/channel_data_queue.h"
#include "commands/dispatch.h"
#include "commands/platform_traits.h"
#include "platform/target_system.h"

namespace quillmar {

Application::Application(platform::Platform& platform, ApplicationContext context, Builder builder)
    : platform_(platform),
      context_(std::move(context)),
      launch_(std::move(builder.launch)),
      authority_(context_.authority),
      plugins_(std::move(builder.plugins), std::move(builder.command_handler)) {
  if (!authority_) {
    // Without tables nothing is granted: every group command is refused.
    authority_ = std::make_shared<const Authority>(
        AccessTables{},
        OriginTest(platform_traits().local_origin_rule, kCustomSchemes, std::nullopt));
  }
  transport_.invoke_key = std::move(builder.invoke_key);
  transport_.loop = &platform_.loop();
  transport_.channel_data = std::make_shared<ChannelDataQueue>();
  transport_.parse_workers = &workers_;
  transport_.dispatch = [this](const std::shared_ptr<WindowEntry>& window, InvokeRequest request,
                               Responder responder) {
    dispatch(*this, window, std::move(request), std::move(responder));
  };
  (void)plugins_.add(make_channel_fetch_group(transport_.channel_data));
  invoke_script_ = render_invoke_script(transport_.invoke_key);
  // Windows showing the error page try again as soon as the network is back.
  platform_.watch_network([this] {
    for (const auto& [label, entry] : windows_) {
      if (entry->recovery) entry->recovery->network_available();
    }
  });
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

namespace {

// The program's own folder inside a base folder, spelt as the system spells paths: the text
// reaches error messages and the engine's settings as it is.
std::string folder_in(const std::string& base, const std::string& name) {
  if (base.empty()) return {};
  return base + (platform::kTargetIsWindows ? '\\' : '/') + name;
}

}  // namespace

std::string Application::profile_dir() const {
  return folder_in(platform_.data_home(), context_.config.identifier);
}

std::string Application::cache_dir() const {
  return folder_in(platform_.cache_home(), context_.config.identifier);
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
  keep_awake_.forget(label);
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
  inputs.group_scripts = plugins_.page_scripts();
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

platform::BodyPlan Application::on_scheme_request(const std::weak_ptr<WindowEntry>& entry,
                                                  std::string_view scheme,
                                                  platform::SchemeRequest head,
                                                  platform::SchemeResponder responder) {
  if (scheme == "ipc") {
    return handle_ipc_request(transport_, entry, std::move(head), std::move(responder));
  }
  // The `shell` scheme answers from the method, address and headers alone: its bodies are
  // never read.
  if (scheme == "shell") {
    on_shell_request(entry, std::move(head), std::move(responder));
  } else {
    platform::SchemeResponse response;
    response.status = 404;
    responder(std::move(response));
  }
  return {};
}

void Application::show_windows() {
  // The configured windows in their order: the first one ends up in front.
  for (auto it = context_.config.windows.rbegin(); it != context_.config.windows.rend(); ++it) {
    if (auto entry = window(it->label); entry && entry->native) entry->native->present();
  }
}

void Application::on_shell_request(const std::weak_ptr<WindowEntry>& entry,
                                   platform::SchemeRequest request,
                                   platform::SchemeResponder responder) {
  if (is_error_page_url(request.uri)) {
    on_error_page_request(entry, std::move(request), std::move(responder));
    return;
  }
  auto window = entry.lock();
  std::string origin = window ? window->origin_text : "null";
  responder(serve_asset_request(*context_.assets, origin, request));
}

void Application::on_error_page_request(const std::weak_ptr<WindowEntry>& entry,
                                        platform::SchemeRequest request,
                                        platform::SchemeResponder responder) {
  auto window = entry.lock();
  if (!window || !window->native || !window->recovery) {
    platform::SchemeResponse gone;
    gone.status = 404;
    responder(std::move(gone));
    return;
  }
  if (request.method == "POST") {
    auto action = error_page_action(request, window->native->webview_url());
    platform::SchemeResponse response;
    response.status = action ? 204 : 403;
    responder(std::move(response));
    if (!action) return;
    // After the answer has gone: quitting destroys the web view that asked.
    platform_.loop().post([entry, action] {
      auto w = entry.lock();
      if (!w || !w->recovery) return;
      if (*action == ErrorPageAction::Retry) w->recovery->retry();
      if (*action == ErrorPageAction::Quit) w->recovery->quit();
    });
    return;
  }
  responder(serve_error_page_file(*context_.assets, request, window->recovery->error_page()));
}

void Application::on_message(const std::weak_ptr<WindowEntry>& entry, std::string message,
                             std::string url) {
  handle_posted_message(transport_, entry, message, url);
}

}  // namespace quillmar
