// The command group `__SHELL_CHANNEL__` with its one command `fetch`: a page collects a parked
// channel message, naming it by the data id in the `Shell-Channel-Id` header.
#pragma once

#include <memory>

#include "commands/channel_data_queue.h"
#include "commands/command.h"

namespace quillmar {

std::unique_ptr<CommandGroup> make_channel_fetch_group(std::shared_ptr<ChannelDataQueue> queue);

}  // namespace quillmar
