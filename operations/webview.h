// The `webview` command group: which web views are open, and where a web view sits in its
// window.
#pragma once

#include <memory>

#include "commands/command.h"

namespace quillmar {

std::unique_ptr<CommandGroup> make_webview_group();

}  // namespace quillmar
