// The bytes of request bodies the launcher holds at once, over every web view: each body's
// bytes are charged as they are read and given back once the call is dispatched or refused, so
// that many large bodies sent together cannot make the launcher hold more than one cap's worth.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace quillmar::platform {

// Request bodies in flight together (being read, or read and not yet handed to a command) are
// held only up to this total; the body that would go over it is refused.
inline constexpr size_t kMaxRequestBodiesInFlightBytes = size_t{256} << 20;

// A total shared by the bodies that count against it; usable from any thread.
class BodyBudget {
 public:
  explicit BodyBudget(size_t total = kMaxRequestBodiesInFlightBytes) : total_(total) {}
  BodyBudget(const BodyBudget&) = delete;
  BodyBudget& operator=(const BodyBudget&) = delete;

  // Takes `bytes` if they fit under the total with what is taken already; false takes nothing.
  bool take(size_t bytes);
  void give_back(size_t bytes);
  size_t in_use() const { return used_.load(); }
  size_t total() const { return total_; }

 private:
  const size_t total_;
  std::atomic<size_t> used_{0};
};

// What one body has taken from a budget, given back when the charge goes (or on release()).
// Without a budget every charge fits.
class BodyCharge {
 public:
  BodyCharge() = default;
  explicit BodyCharge(std::shared_ptr<BodyBudget> budget) : budget_(std::move(budget)) {}
  ~BodyCharge() { release(); }
  BodyCharge(BodyCharge&& other) noexcept;
  BodyCharge& operator=(BodyCharge&& other) noexcept;
  BodyCharge(const BodyCharge&) = delete;
  BodyCharge& operator=(const BodyCharge&) = delete;

  // Adds `bytes` to the charge; false (and nothing added) when the budget has no room for them.
  bool add(size_t bytes);
  void release();
  size_t bytes() const { return bytes_; }

 private:
  std::shared_ptr<BodyBudget> budget_;
  size_t bytes_ = 0;
};

}  // namespace quillmar::platform
