// The `event` command group: pages listen for events, stop listening, and emit events to
// everyone or to a scope.
#pragma once

#include <memory>

#include "commands/command.h"

namespace quillmar {

class EventBus;

// `bus` holds the listener records and outlives the group.
std::unique_ptr<CommandGroup> make_event_group(EventBus& bus);

}  // namespace quillmar
