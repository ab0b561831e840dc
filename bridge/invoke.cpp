/*
 * Lets a call reach the transport's dispatch only after its invoke key has matched. A refused call
 * returns early, so its request and deliver function are destroyed without being used.
 */
#include "bridge/invoke.h"

#include <cstdio>

namespace quillmar {

bool invoke_key_matches(std::string_view expected, std::string_view given) {
  // The length is no secret (every key has 20 characters); the content is.
  unsigned char diff = expected.size() == given.size() ? 0 : 1;
  // Differences gather in diff with no early exit. The loop follows the expected key: a shorter
  // text counts as zeros, a longer one is already marked by the length test.
  for (size_t i = 0; i < expected.size(); ++i) {
    unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    diff |= static_cast<unsigned char>(static_cast<unsigned char>(expected[i]) ^ g);
  }
  return diff == 0;
}

bool accept_invoke_key(const Transport& transport, std::string_view given) {
  if (invoke_key_matches(transport.invoke_key, given)) return true;
  std::fputs("quillmar: dropped a call that came with a wrong invoke key\n", stderr);
  return false;
}

void run_call(const Transport& transport, const std::shared_ptr<WindowEntry>& window,
              InvokeRequest request, Responder::Deliver deliver) {
  if (!accept_invoke_key(transport, request.invoke_key)) return;
  transport.dispatch(window, std::move(request), Responder(std::move(deliver)));
}

}  // namespace quillmar
