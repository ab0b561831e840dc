// The running application: owns the context, the command groups and the windows for the life of
// the process. Everything here runs on the main thread unless a method says otherwise.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/builder.h"
#include "app/keep_awake.h"
#include "bridge/event_bus.h"
#include "bridge/page_scripts.h"
#include "commands/command_host.h"
#include "commands/plugin_store.h"
#include "platform/platform.h"

namespace quillmar {

class MenuNode;

class Application final : public CommandHost {
 public:
  Application(platform::Platform& platform, ApplicationContext context, Builder builder);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Creates every configured window whose `create` flag is set, stopping at the first failure.
  Result<void> setup();

  platform::Platform& platform() override { return platform_; }
  const ApplicationContext& context() const override { return context_; }
  const Authority& authority() const override { return *authority_; }
  const Transport& transport() const override { return transport_; }
  PluginStore& plugins() override { return plugins_; }
  WorkerPool& workers() override { return workers_; }
  std::shared_ptr<WindowEntry> window(std::string_view label) const override;
  std::vector<std::string> window_labels() const override;
  std::vector<std::shared_ptr<WindowEntry>> windows() const override;
  ResourceTable& resources() override { return resources_; }
  const std::shared_ptr<MenuNode>& app_menu() const override { return app_menu_; }
  void set_app_menu(std::shared_ptr<MenuNode> menu) override { app_menu_ = std::move(menu); }

  const std::string& invoke_key() const { return transport_.invoke_key; }
  // What this start opens and trusts (the shipped launcher's build, or the development one's
  // command line).
  const LaunchSettings& launch_settings() const { return launch_; }
  // The event-listener records and the delivery of events; safe from any thread.
  EventBus& events() { return events_; }

  // Adds a command group after those already registered; names are unique.
  Result<void> register_group(std::unique_ptr<CommandGroup> group) {
    return plugins_.add(std::move(group));
  }
  using Delivery = PluginStore::Delivery;
  // Hands a group command to the group named `group`, under the plugin-store lock.
  Delivery deliver_group_command(std::string_view group, Invocation& call) {
    return plugins_.deliver_group_command(group, call);
  }

  // Creates the window of `config` and its web view (app/window_creation.cpp).
  Result<void> create_window(const WindowConfig& config);
  // Brings the windows to the front, the first configured one on top (a second start asks).
  void show_windows();

  // What a web view's start-up scripts are made of: the bridge's scripts filled for `config`,
  // the page scripts of the registered groups in registration order, the public API.
  PageScriptInputs page_script_inputs(const WindowConfig& config) const;

  // The web view's folders for persistent website data and cache.
  std::string profile_dir() const;
  std::string cache_dir() const;

 private:
  std::vector<std::string> page_scripts(const WindowConfig& config) const;
  // Requests of the embedded front end's `shell` scheme.
  void on_shell_request(const std::weak_ptr<WindowEntry>& entry, platform::SchemeRequest request,
                        platform::SchemeResponder responder);
  // Requests of the error page's origin on the `shell` scheme.
  void on_error_page_request(const std::weak_ptr<WindowEntry>& entry,
                             platform::SchemeRequest request, platform::SchemeResponder responder);
  platform::BodyPlan on_scheme_request(const std::weak_ptr<WindowEntry>& entry,
                                       std::string_view scheme, platform::SchemeRequest head,
                                       platform::SchemeResponder responder);
  void on_message(const std::weak_ptr<WindowEntry>& entry, std::string message, std::string url);
  void on_window_destroyed(const std::string& label);

  // Native events of a window and its web view (window_events.cpp).
  void on_window_event(const std::weak_ptr<WindowEntry>& entry, platform::WindowEvent event);
  void on_close_requested(const std::weak_ptr<WindowEntry>& entry);
  // The web view's document went away: what its page left behind goes too.
  void on_document_gone(const std::weak_ptr<WindowEntry>& entry);
  void announce_created(const WindowEntry& entry);
  // The registered window that holds the web view `webview_label`, if any.
  std::shared_ptr<WindowEntry> webview_window(std::string_view webview_label) const;
  // Destroys the window unless it has gone already.
  void destroy_window(const std::weak_ptr<WindowEntry>& entry);

  platform::Platform& platform_;
  ApplicationContext context_;
  LaunchSettings launch_;
  std::shared_ptr<const Authority> authority_;
  PluginStore plugins_;
  Transport transport_;
  std::string invoke_script_;  // the one start-up script that holds the key, rendered once
  std::map<std::string, std::shared_ptr<WindowEntry>, std::less<>> windows_;
  EventBus events_{platform_.loop()};
  KeepAwake keep_awake_{platform_.desktop()};
  ResourceTable resources_;
  std::shared_ptr<MenuNode> app_menu_;
  // Last, so that it is joined before anything its tasks may reach goes away.
  WorkerPool workers_{WorkerPool::default_size()};
};

}  // namespace quillmar
