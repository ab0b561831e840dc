// Command groups and the call they receive.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.h"

namespace quillmar {

class CommandHost;
struct WindowEntry;
struct ResolvedCommand;

// A call as a handler receives it.
struct Invocation {
  CommandHost* host = nullptr;        // lives for the whole process
  std::weak_ptr<WindowEntry> window;  // the calling window and web view
  std::string window_label;
  std::string webview_label;
  std::string command;  // the bare name for a group command, the whole name otherwise
  CallBody body;
  Headers headers;
  // Access entries that admitted the call; empty when it passed without a check.
  std::vector<const ResolvedCommand*> access;
  Responder responder;
};

class CommandGroup {
 public:
  virtual ~CommandGroup() = default;
  virtual std::string_view name() const = 0;
  // Takes the call and answers it (now or later) and returns true, or returns false without
  // touching the responder when it does not know the command.
  virtual bool handle(Invocation& call) = 0;
  // A script placed into every page, if the group has one.
  virtual std::optional<std::string> page_script() const { return std::nullopt; }
};

}  // namespace quillmar
