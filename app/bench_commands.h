// Commands that only benchmark builds carry (QUILLMAR_BENCH_COMMANDS); release builds link a
// version that knows none.
#pragma once

#include "commands/command.h"

namespace quillmar {

// Handles `call` if it names a benchmark command; answers whether it did.
bool handle_bench_command(Invocation& call);

}  // namespace quillmar
