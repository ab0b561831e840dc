// Answers of calls in the unit tests.
#pragma once

#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/call.h"

namespace quillmar::testing {

// One call's answer, which may arrive from a worker thread.
class SharedAnswer {
 public:
  void set(CallOutcome outcome) {
    std::lock_guard lock(mutex_);
    ++count_;
    outcome_ = std::move(outcome);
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

 private:
  mutable std::mutex mutex_;
  int count_ = 0;
  CallOutcome outcome_;
};

}  // namespace quillmar::testing
