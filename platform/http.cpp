/*
 * Header names are matched by a linear scan that folds only A to Z. A body grows through append
 * until the first failure, which empties it and sticks. finish then moves the outcome into the
 * request.
 */
#include "platform/http.h"

#include <algorithm>

namespace quillmar::platform {
namespace {
bool iequals(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}
}  // namespace

void Headers::set(std::string_view name, std::string value) {
  // Removes every duplicate of the name; the new entry goes last.
  std::erase_if(items_, [&](const auto& item) { return iequals(item.first, name); });
  items_.emplace_back(std::string(name), std::move(value));
}

const std::string* Headers::find(std::string_view name) const {
  for (const auto& [n, v] : items_) {
    if (iequals(n, name)) return &v;
  }
  return nullptr;
}

bool BodyCollector::append(std::string_view piece) {
  if (state_ != BodyState::Complete) return false;
  // The subtraction cannot wrap, since body_ never outgrows limit_: with 10 allowed and 7 held, 3
  // more bytes fit and 4 do not.
  if (piece.size() > limit_ - body_.size()) {
    drop(BodyState::TooLarge);
    return false;
  }
  if (!charge_.add(piece.size())) {
    drop(BodyState::OverBudget);
    return false;
  }
  body_.append(piece);
  return true;
}

void BodyCollector::fail(std::string reason) {
  if (state_ != BodyState::Complete) return;
  drop(BodyState::Failed);
  error_ = std::move(reason);
}

void BodyCollector::drop(BodyState why) {
  state_ = why;
  // Swapping frees the buffer, which clear() would usually keep, before its charge is given back.
  std::string().swap(body_);
  charge_.release();
}

void BodyCollector::finish(SchemeRequest& request) {
  request.body_state = state_;
  request.body_error = std::move(error_);
  request.body = Bytes(std::move(body_));
  request.body_charge = std::make_shared<BodyCharge>(std::move(charge_));
}

}  // namespace quillmar::platform
