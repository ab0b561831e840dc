// The plugin store: the command groups in registration order and the application's own command
// handler. One lock, held for a group look-up and the delivery it finds.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command.h"
#include "support/result.h"

namespace quillmar {

class PluginStore {
 public:
  PluginStore(std::vector<std::unique_ptr<CommandGroup>> groups,
              std::unique_ptr<CommandGroup> app_handler);

  // Adds a command group after those already registered; names are unique.
  Result<void> add(std::unique_ptr<CommandGroup> group);

  enum class Delivery { Handled, GroupNotFound, CommandNotFound };
  // Hands a group command to the group named `group`.
  Delivery deliver_group_command(std::string_view group, Invocation& call);
  // Hands an application command to the application's handler; false when it does not know it.
  bool deliver_app_command(Invocation& call);

  // The page scripts of the registered groups, in registration order.
  std::vector<std::string> page_scripts() const;
  // The groups, for inspection once registration is over.
  const std::vector<std::unique_ptr<CommandGroup>>& groups() const { return groups_; }
  CommandGroup& app_handler() { return *app_handler_; }

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<CommandGroup>> groups_;
  std::unique_ptr<CommandGroup> app_handler_;
};

}  // namespace quillmar
