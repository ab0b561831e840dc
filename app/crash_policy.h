// What to do when the web content process of a page has gone (crashed, killed, or ended for not
// answering): load the page again by itself a few times, but not forever. Pure: the caller
// passes the time.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace quillmar {

class CrashPolicy {
 public:
  using Clock = std::chrono::steady_clock;

  struct Settings {
    size_t max_reloads = 3;                    // automatic reloads allowed within `period`
    std::chrono::milliseconds period{120000};  // a sliding window
  };

  enum class Decision { Reload, ShowError };

  CrashPolicy() : CrashPolicy(Settings{}) {}
  explicit CrashPolicy(Settings settings) : settings_(settings) {}

  // The process went at `now`: reload, or stop and let the player decide.
  Decision gone(Clock::time_point now);
  // The player asked to try again: what happened before no longer counts.
  void reset() { reloads_.clear(); }
  // Reloads within the period up to the last decision.
  size_t recent_reloads() const { return reloads_.size(); }
  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
  std::deque<Clock::time_point> reloads_;  // times of the automatic reloads within the period
};

}  // namespace quillmar
