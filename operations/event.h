// The `event` command group: pages listen for events, stop listening, and emit events to
// everyone or to a scope.
#pragma once

#include <memory>

#include "app/command.h"

namespace quillmar {

std::unique_ptr<CommandGroup> make_event_group();

}  // namespace quillmar
