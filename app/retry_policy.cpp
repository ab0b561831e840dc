#include "app/retry_policy.h"

#include <algorithm>
#include <cmath>

namespace quillmar {

RetryPolicy::Clock::time_point RetryPolicy::failed(Clock::time_point now) {
  ++failures_;
  // In floating point: the factor to a large power overflows any integer type, and is capped.
  const double grown = static_cast<double>(settings_.first_delay.count()) *
                       std::pow(settings_.factor, failures_ - 1);
  const auto max = static_cast<double>(settings_.max_delay.count());
  return now + Duration(static_cast<Duration::rep>(std::min(grown, max)));
}

bool RetryPolicy::network_back(Clock::time_point now) const {
  return failures_ > 0 && (!last_attempt_ || now - *last_attempt_ >= settings_.min_spacing);
}

}  // namespace quillmar
