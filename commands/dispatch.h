// Routes one call whose invoke key was accepted: the access check, then exactly one handler.
#pragma once

#include <memory>
#include <string_view>

#include "commands/call.h"

namespace quillmar {

class CommandHost;
struct WindowEntry;

// Classifies the page as local or remote, applies the access rule, and delivers the call to its
// group or to the application's handler. Answers through `responder` exactly once, now or
// later. Main thread only.
void dispatch(CommandHost& host, const std::shared_ptr<WindowEntry>& window, InvokeRequest request,
              Responder responder);

// A command name taken apart: "plugin:<group>|<command>[|ignored]" names a group command;
// any other name is an application command, taken whole.
struct CommandName {
  bool is_group = false;
  std::string_view group;    // group commands only
  std::string_view command;  // the bare command, or the whole application command name
};
CommandName split_command_name(std::string_view name);

}  // namespace quillmar
