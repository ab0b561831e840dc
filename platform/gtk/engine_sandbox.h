// Whether the web engine's own sandbox (bubblewrap around each web process, the session bus
// reached through a filtering proxy) can run here. Remote content then runs with no access to
// the player's files beyond what the engine grants it.
#pragma once

#include <string>

namespace quillmar::platform::gtk {

struct EngineSandbox {
  bool usable = false;
  std::string why_not;  // when not usable: the reason, for the one line the launcher writes
};

// Looks for the two helpers the engine runs, at the paths the engine was built with, and tries
// the namespaces it needs once. Containers without user namespaces fail the second step.
EngineSandbox probe_engine_sandbox();

}  // namespace quillmar::platform::gtk
