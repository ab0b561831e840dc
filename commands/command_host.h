// What command groups need from the running program, and nothing more: the platform and its main
// loop, the compiled-in context, the windows by label, the worker pool, the application's
// resource table and menu, the access tables and the transport. The application implements it;
// groups and the bridge see only this, so they build and test without the program around them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/access.h"
#include "commands/context.h"
#include "commands/resource_table.h"
#include "commands/transport.h"
#include "commands/window_entry.h"
#include "commands/worker_pool.h"
#include "platform/platform.h"

namespace quillmar {

class MenuNode;
class PluginStore;

class CommandHost {
 public:
  virtual platform::Platform& platform() = 0;
  virtual const ApplicationContext& context() const = 0;
  // The access-control authority: the context's, or one that grants nothing.
  virtual const Authority& authority() const = 0;
  // What the invoke transport and channels use: the key, the main loop, parked channel data.
  virtual const Transport& transport() const = 0;
  // The command groups and the application's own handler; safe from any thread.
  virtual PluginStore& plugins() = 0;
  // The worker threads of the operations that run off the main thread; safe from any thread.
  virtual WorkerPool& workers() = 0;

  // The registered windows (main thread).
  virtual std::shared_ptr<WindowEntry> window(std::string_view label) const = 0;
  virtual std::vector<std::string> window_labels() const = 0;
  // Every registered window, in no defined order.
  virtual std::vector<std::shared_ptr<WindowEntry>> windows() const = 0;

  // The application's own resource table: the last that closing a resource searches.
  virtual ResourceTable& resources() = 0;
  // The menu that every window without a menu bar of its own shows (main thread); null for
  // none. The menu group defines what a menu is; the host only keeps it.
  virtual const std::shared_ptr<MenuNode>& app_menu() const = 0;
  virtual void set_app_menu(std::shared_ptr<MenuNode> menu) = 0;

 protected:
  ~CommandHost() = default;
};

}  // namespace quillmar
