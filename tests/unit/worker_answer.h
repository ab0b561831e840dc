// One call's answer, which arrives from a worker thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/call.h"

namespace quillmar::testing {

class WorkerAnswer {
 public:
  void set(CallOutcome outcome) {
    std::lock_guard lock(mutex_);
    ++count_;
    outcome_ = std::move(outcome);
    cv_.notify_all();
  }
  int count() const {
    std::lock_guard lock(mutex_);
    return count_;
  }
  bool failed() const {
    std::lock_guard lock(mutex_);
    return outcome_.kind == CallOutcome::Kind::Failure;
  }
  // The failure's text, or the success's JSON text.
  std::string text() const {
    std::lock_guard lock(mutex_);
    if (outcome_.kind != CallOutcome::Kind::Failure) return outcome_.json;
    return nlohmann::json::parse(outcome_.json).get<std::string>();
  }
  // Waits for the answer of a call that needs nothing from the main thread; false when none
  // came in time.
  bool wait(std::chrono::seconds limit = std::chrono::seconds(10)) const {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, limit, [&] { return count_ > 0; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  int count_ = 0;
  CallOutcome outcome_;
};

}  // namespace quillmar::testing
