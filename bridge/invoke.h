// The step every call takes, whichever carrier brought it: the invoke-key test, then dispatch.
#pragma once

#include <memory>
#include <string_view>

#include "commands/call.h"
#include "commands/transport.h"

namespace quillmar {

struct WindowEntry;

// Compares in time that does not depend on where the texts differ.
bool invoke_key_matches(std::string_view expected, std::string_view given);

// Whether `given` is the process's key. A wrong one is refused with one line on standard error
// that says so, without either key.
bool accept_invoke_key(const Transport& transport, std::string_view given);

// Runs one call on the main thread. With the right key, `deliver` becomes the call's responder
// and dispatch answers through it exactly once. With a wrong key nothing runs and `deliver` is
// released without an answer (the page's call stays pending for good); one line saying so goes
// to standard error, without either key.
void run_call(const Transport& transport, const std::shared_ptr<WindowEntry>& window,
              InvokeRequest request, Responder::Deliver deliver);

}  // namespace quillmar
