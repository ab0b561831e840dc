/*
 * Answers leave through resolve, which empties the stored function before calling it, so a second
 * answer finds nothing to call and is ignored.
 */
#include "commands/call.h"

#include <cstdio>

namespace quillmar {
namespace {
std::atomic<uint64_t> g_dropped{0};
}

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    // The local takes over this object's unanswered call, if any; its destructor fails that call
    // at the end of the block.
    Responder old(std::move(*this));
    deliver_ = std::exchange(other.deliver_, nullptr);
  }
  return *this;
}

Responder::~Responder() {
  if (!deliver_) return;
  g_dropped.fetch_add(1, std::memory_order_relaxed);
  std::fputs("quillmar: a command ended without answering its call\n", stderr);
  resolve(CallOutcome::failure_text("internal error: the command did not answer"));
}

void Responder::resolve(CallOutcome outcome) {
  auto deliver = std::exchange(deliver_, nullptr);
  if (deliver) deliver(std::move(outcome));
}

uint64_t Responder::dropped_count() {
  return g_dropped.load(std::memory_order_relaxed);
}

}  // namespace quillmar
