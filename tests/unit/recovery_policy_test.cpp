// The retry and crash-reload policies on a fake clock: counts, back-off and periods.
#include <gtest/gtest.h>

#include <vector>

#include "app/crash_policy.h"
#include "app/retry_policy.h"

namespace quillmar {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;
// A fixed start instead of the real clock. The policies take every time as an argument, so no test
// has to wait.
const Clock::time_point t0{};

// The delay doubles from 2 seconds: 32 is followed by 60 because 64 exceeds the cap. One success
// brings the next delay back to 2 seconds.
TEST(RetryPolicy, BacksOffExponentiallyUpToTheCapAndStartsOverAfterASuccess) {
  RetryPolicy policy;
  Clock::time_point now = t0;
  // Each failure happens when the attempt it waited for is due.
  std::vector<int64_t> delays;
  for (int i = 0; i < 8; ++i) {
    const auto due = policy.failed(now);
    delays.push_back(std::chrono::duration_cast<milliseconds>(due - now).count());
    now = due;
  }
  EXPECT_EQ(delays, (std::vector<int64_t>{2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
  policy.succeeded();
  EXPECT_EQ(policy.failed(now) - now, milliseconds(2000));
}

// A delay multiplied at each failure would leave the range of any 64-bit count long before 5000
// failures, so the cap has to hold while the delay is worked out.
TEST(RetryPolicy, EvenVeryManyFailuresWaitOnlyTheCap) {
  RetryPolicy policy(RetryPolicy::Settings{milliseconds(500), 3, seconds(30), milliseconds(0)});
  Clock::time_point due;
  for (int i = 0; i < 5000; ++i) due = policy.failed(t0);
  EXPECT_EQ(due - t0, seconds(30));
}

// Needs an earlier failure and enough distance from the last attempt. The spacing is 1000 ms and
// its end counts as enough: an attempt exactly 1000 ms ago allows a new one, 200 ms ago does not.
TEST(RetryPolicy, NetworkBackTriesAtOnceUnlessAnAttemptJustBegan) {
  struct Case {
    const char* name;
    bool failed;
    std::optional<milliseconds> attempt_before;  // an attempt began this long before
    bool expected;
  };
  for (const Case& c : {
           Case{"nothing failed", false, std::nullopt, false},
           Case{"failed, no attempt since", true, std::nullopt, true},
           Case{"failed, attempt long ago", true, milliseconds(5000), true},
           Case{"failed, attempt exactly the spacing ago", true, milliseconds(1000), true},
           Case{"failed, attempt a moment ago", true, milliseconds(200), false},
       }) {
    RetryPolicy policy;
    const Clock::time_point now = t0 + seconds(100);
    // Skipped for the cases without an attempt, so the policy must also cope with never having
    // been told of one.
    if (c.attempt_before) policy.attempting(now - *c.attempt_before);
    if (c.failed) policy.failed(now - seconds(10));
    EXPECT_EQ(policy.network_back(now), c.expected) << c.name;
  }
}

// Only reloads younger than 120 seconds count. In the spread case the crash at 150 finds those of
// 50 and 100 left, so it is the third. At exactly 120 the reload of second 0 no longer counts. In
// the last case the refusal at 3 must not count, or 1, 2 and 3 would block the reload at 120.
TEST(CrashPolicy, ReloadsAFewTimesWithinThePeriodThenShowsTheError) {
  using D = CrashPolicy::Decision;
  struct Case {
    const char* name;
    std::vector<seconds> crashes;  // times since t0
    std::vector<D> decisions;
  };
  // Three reloads per two minutes.
  for (const Case& c : std::vector<Case>{
           {"one crash", {seconds(0)}, {D::Reload}},
           {"four quick crashes",
            {seconds(0), seconds(5), seconds(10), seconds(15)},
            {D::Reload, D::Reload, D::Reload, D::ShowError}},
           {"crashes spread beyond the period",
            {seconds(0), seconds(50), seconds(100), seconds(150), seconds(200)},
            {D::Reload, D::Reload, D::Reload, D::Reload, D::Reload}},
           {"the oldest reload leaves the window exactly at its end",
            {seconds(0), seconds(1), seconds(2), seconds(120)},
            {D::Reload, D::Reload, D::Reload, D::Reload}},
           {"a refusal is not counted as a reload",
            {seconds(0), seconds(1), seconds(2), seconds(3), seconds(120)},
            {D::Reload, D::Reload, D::Reload, D::ShowError, D::Reload}},
       }) {
    CrashPolicy policy;
    std::vector<D> got;
    for (seconds at : c.crashes) got.push_back(policy.gone(t0 + at));
    EXPECT_EQ(got, c.decisions) << c.name;
  }
}

// The three reloads are at most 4 seconds old at the last crash, so only reset() can explain that
// it reloads again.
TEST(CrashPolicy, ThePlayersRetryStartsTheCountAgain) {
  CrashPolicy policy;
  for (int i = 0; i < 3; ++i) policy.gone(t0 + seconds(i));
  EXPECT_EQ(policy.gone(t0 + seconds(3)), CrashPolicy::Decision::ShowError);
  policy.reset();
  EXPECT_EQ(policy.gone(t0 + seconds(4)), CrashPolicy::Decision::Reload);
}

}  // namespace
}  // namespace quillmar
