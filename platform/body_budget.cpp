/*
 * A lock-free counter with a cap, and a move-only charge that remembers what it took so that the
 * same amount goes back once.
 */
#include "platform/body_budget.h"

#include <utility>

namespace quillmar::platform {

bool BodyBudget::take(size_t bytes) {
  size_t used = used_.load();
  do {
    // Subtracting avoids the overflow that used + bytes could hit: with 10 total and 8 used, 3 > 2
    // is refused.
    if (bytes > total_ - used) return false;
  } while (!used_.compare_exchange_weak(used, used + bytes));
  return true;
}

void BodyBudget::give_back(size_t bytes) {
  used_.fetch_sub(bytes);
}

BodyCharge::BodyCharge(BodyCharge&& other) noexcept
    : budget_(std::move(other.budget_)), bytes_(std::exchange(other.bytes_, 0)) {}

BodyCharge& BodyCharge::operator=(BodyCharge&& other) noexcept {
  if (this != &other) {
    // Comes before budget_ is replaced, since the old bytes belong to the old budget.
    release();
    budget_ = std::move(other.budget_);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

bool BodyCharge::add(size_t bytes) {
  if (budget_ && !budget_->take(bytes)) return false;
  bytes_ += bytes;
  return true;
}

void BodyCharge::release() {
  if (budget_ && bytes_ > 0) budget_->give_back(bytes_);
  bytes_ = 0;
}

}  // namespace quillmar::platform
