// Routes one call whose invoke key was accepted: the access check, then exactly one handler.
#pragma once

#include <memory>

#include "bridge/call.h"

namespace quillmar {

class Application;
struct WindowEntry;

// Classifies the page as local or remote, applies the access rule, and delivers the call to its
// group or to the application's handler. Answers through `responder` exactly once, now or
// later. Main thread only.
void dispatch(Application& app, const std::shared_ptr<WindowEntry>& window, InvokeRequest request,
              Responder responder);

}  // namespace quillmar
