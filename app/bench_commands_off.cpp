/*
 * Answers false for any call, so the caller treats it as unknown.
 */
#include "app/bench_commands.h"

namespace quillmar {

bool handle_bench_command(Invocation&) {
  return false;
}

}  // namespace quillmar
