// The running application: owns the context, the command groups and the windows for the life of
// the process. Everything here runs on the main thread unless a method says otherwise.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/access.h"
#include "app/builder.h"
#include "app/context.h"
#include "app/resource_table.h"
#include "app/window_entry.h"
#include "app/worker_pool.h"
#include "bridge/event_bus.h"
#include "bridge/page_scripts.h"
#include "bridge/transport.h"
#include "platform/platform.h"

namespace quillmar {

class MenuNode;

class Application {
 public:
  Application(platform::Platform& platform, ApplicationContext context, Builder builder);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Creates every configured window whose `create` flag is set, stopping at the first failure.
  Result<void> setup();

  platform::Platform& platform() { return platform_; }
  const ApplicationContext& context() const { return context_; }
  const std::string& invoke_key() const { return transport_.invoke_key; }
  // What the invoke transport and channels use: the key, the main loop, parked channel data.
  const Transport& transport() const { return transport_; }
  const std::vector<std::unique_ptr<CommandGroup>>& groups() const { return groups_; }
  CommandGroup& command_handler() { return *command_handler_; }
  // The worker threads of the operations that run off the main thread; safe from any thread.
  WorkerPool& workers() { return workers_; }
  // The event-listener records and the delivery of events; safe from any thread.
  EventBus& events() { return events_; }

  // The application's own resource table: the last that closing a resource searches.
  ResourceTable& resources() { return resources_; }
  // The menu that every window without a menu bar of its own shows (main thread); null for
  // none.
  const std::shared_ptr<MenuNode>& app_menu() const { return app_menu_; }
  void set_app_menu(std::shared_ptr<MenuNode> menu) { app_menu_ = std::move(menu); }

  // The access-control authority: the context's, or one that grants nothing when the context
  // carries none.
  const Authority& authority() const { return *authority_; }

  // Adds a command group after those already registered; names are unique.
  Result<void> register_group(std::unique_ptr<CommandGroup> group);

  enum class Delivery { Handled, GroupNotFound, CommandNotFound };
  // Hands a group command to the first group named `group`, under the plugin-store lock.
  Delivery deliver_group_command(std::string_view group, Invocation& call);
  // Hands an application command to the application's handler; false when it does not know it.
  bool deliver_app_command(Invocation& call);

  // Creates the window of `config` and its web view (app/window_creation.cpp).
  Result<void> create_window(const WindowConfig& config);
  // Brings the windows to the front, the first configured one on top (a second start asks).
  void show_windows();
  std::shared_ptr<WindowEntry> window(std::string_view label) const;
  std::vector<std::string> window_labels() const;
  // Every registered window, in no defined order.
  std::vector<std::shared_ptr<WindowEntry>> windows() const;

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
  void on_scheme_request(const std::weak_ptr<WindowEntry>& entry, std::string_view scheme,
                         platform::SchemeRequest request, platform::SchemeResponder responder);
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
  std::shared_ptr<const Authority> authority_;
  std::mutex plugins_mutex_;  // the plugin store: held for a look-up and the delivery it finds
  std::vector<std::unique_ptr<CommandGroup>> groups_;
  std::unique_ptr<CommandGroup> command_handler_;
  Transport transport_;
  std::string invoke_script_;  // the one start-up script that holds the key, rendered once
  std::map<std::string, std::shared_ptr<WindowEntry>, std::less<>> windows_;
  EventBus events_{platform_.loop()};
  ResourceTable resources_;
  std::shared_ptr<MenuNode> app_menu_;
  // Last, so that it is joined before anything its tasks may reach goes away.
  WorkerPool workers_{WorkerPool::default_size()};
};

}  // namespace quillmar
