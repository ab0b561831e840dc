/*
 * Decides from the times of recent reloads, oldest first, whether a page that went away is loaded
 * again.
 */
#include "app/crash_policy.h"

namespace quillmar {

CrashPolicy::Decision CrashPolicy::gone(Clock::time_point now) {
  while (!reloads_.empty() && now - reloads_.front() >= settings_.period) reloads_.pop_front();
  // With the defaults, reloads at 0, 10 and 20 s mean an error at 30 s; at 120 s the first has
  // expired. A refusal is not recorded.
  if (reloads_.size() >= settings_.max_reloads) return Decision::ShowError;
  reloads_.push_back(now);
  return Decision::Reload;
}

}  // namespace quillmar
