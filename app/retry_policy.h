// When to try loading a page again after it failed: automatic attempts with exponential
// back-off, and at once when the network comes back. Pure: the caller passes the time.
#pragma once

#include <chrono>
#include <optional>

namespace quillmar {

class RetryPolicy {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = std::chrono::milliseconds;

  struct Settings {
    Duration first_delay{2000};  // after the first failure
    double factor = 2;           // each further failure multiplies the delay
    Duration max_delay{60000};   // the delay never grows beyond this
    // A network that comes back brings an attempt at once, unless one began this recently
    // (a flapping connection must not become a flood of loads).
    Duration min_spacing{1000};
  };

  RetryPolicy() : RetryPolicy(Settings{}) {}
  explicit RetryPolicy(Settings settings) : settings_(settings) {}

  // A load failed at `now`: answers when the next automatic attempt is due.
  Clock::time_point failed(Clock::time_point now);
  // An attempt begins at `now` (automatic, the player's, or for the network).
  void attempting(Clock::time_point now) { last_attempt_ = now; }
  // The network came back at `now`: whether to try at once.
  bool network_back(Clock::time_point now) const;
  // The page loaded: the next failure starts from the first delay again.
  void succeeded() { failures_ = 0; }

  int failures() const { return failures_; }

 private:
  Settings settings_;
  int failures_ = 0;
  std::optional<Clock::time_point> last_attempt_;
};

}  // namespace quillmar
