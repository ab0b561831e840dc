// How a task on a worker reaches state that only the main thread may touch: it posts to the
// main thread's event loop, whose queue runs requests in the order they were posted. Queries
// block only the asking worker while they wait; the main thread never waits for a worker.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "support/result.h"

namespace quillmar {

// The request could not be queued: the event loop has ended.
inline constexpr std::string_view kSendFailed =
    "runtime error: failed to send message to the webview";
// The request was queued but dropped unanswered: the event loop ended first.
inline constexpr std::string_view kReceiveFailed =
    "runtime error: failed to receive message from webview";

// Queues `request` on the main thread; fails with kSendFailed once the loop has ended.
inline Result<void> post_to_main(platform::EventLoop& loop, std::function<void()> request) {
  if (!loop.post(std::move(request))) return make_error(std::string(kSendFailed));
  return {};
}

// Runs `query` on the main thread and waits for its answer. Worker threads only.
template <class T>
Result<T> ask_main_thread(platform::EventLoop& loop, std::function<Result<T>()> query) {
  struct Slot {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<Result<T>> answer;
    bool settled = false;
  };
  // Goes with the last copy of the queued request, whether it ran or the loop dropped it, so
  // the waiting worker always wakes.
  struct Settle {
    explicit Settle(std::shared_ptr<Slot> s) : slot(std::move(s)) {}
    Settle(const Settle&) = delete;
    Settle& operator=(const Settle&) = delete;
    std::shared_ptr<Slot> slot;
    ~Settle() {
      std::lock_guard lock(slot->mutex);
      slot->settled = true;
      slot->cv.notify_all();
    }
  };
  auto slot = std::make_shared<Slot>();
  auto settle = std::make_shared<Settle>(slot);
  const bool queued = loop.post([settle, query = std::move(query)] {
    Result<T> answer = query();
    std::lock_guard lock(settle->slot->mutex);
    settle->slot->answer.emplace(std::move(answer));
  });
  settle.reset();
  if (!queued) return make_error(std::string(kSendFailed));
  std::unique_lock lock(slot->mutex);
  slot->cv.wait(lock, [&] { return slot->settled; });
  if (!slot->answer) return make_error(std::string(kReceiveFailed));
  return std::move(*slot->answer);
}

}  // namespace quillmar
