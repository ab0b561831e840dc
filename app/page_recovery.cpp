/*
 * Web view reports, timers and the error page's buttons meet in `trouble_`: it is set when the
 * error page is put up, read by error_page() and retry_url(), and cleared only when a page other
 * than the error page commits. load_failed() leads to show_error() with a scheduled attempt().
 * web_process_gone() loads again while its CrashPolicy allows it; after that a game page goes to
 * show_error() with nothing scheduled. Loads begun through load() carry a timeout that feeds back
 * into load_failed().
 */
#include "app/page_recovery.h"

#include <cstdio>

#include <fmt/format.h>

#include "support/url.h"

namespace quillmar {
namespace {

using std::chrono::duration_cast;
using std::chrono::seconds;

void log_line(std::string_view line) {
  fmt::print(stderr, "quillmar: {}\n", line);
}

std::string_view went(platform::WebProcessEnd why) {
  switch (why) {
    case platform::WebProcessEnd::Crashed:
      return "crashed";
    case platform::WebProcessEnd::OutOfMemory:
      return "ran out of memory";
    case platform::WebProcessEnd::Ended:
      return "was ended";
  }
  return "went";
}

// Whether `url` has the same origin as `home`: only such a page is worth trying again by itself.
bool same_origin(const std::string& url, const std::string& home) {
  auto a = parse_url(url);
  auto b = parse_url(home);
  // Opaque origins serialise as "null", so two unrelated ones would compare equal without this
  // test.
  return a && b && a->origin() != "null" && a->origin() == b->origin();
}

// Rounds up, so a wait that is not over never reads as 0: 1 ms gives 1, 1200 ms gives 2, and 15000
// ms stays 15.
int64_t whole_seconds(std::chrono::milliseconds ms) {
  return duration_cast<seconds>(ms + std::chrono::milliseconds(999)).count();
}

}  // namespace

PageRecovery::PageRecovery(platform::EventLoop& loop, platform::Window& window,
                           std::string home_url, Settings settings)
    : loop_(loop),
      window_(window),
      home_url_(std::move(home_url)),
      settings_(settings),
      retry_(settings.retry),
      crashes_(settings.crash),
      error_page_crashes_(settings.crash) {
  // The window is loading its first page already.
  loading_url_ = home_url_;
  arm_load_timer();
}

PageRecovery::~PageRecovery() {
  // Timers run on the main thread, as this does: none can be running now.
  cancel(retry_timer_);
  cancel(load_timer_);
  cancel(unresponsive_timer_);
}

// An id of 0 means no timer is set, which lets callers cancel without checking first. Timer
// callbacks zero their own id before anything else, so an id that has fired is not cancelled
// later.
void PageRecovery::cancel(platform::EventLoop::TimerId& timer) {
  if (timer) loop_.cancel_timer(timer);
  timer = 0;
}

std::string PageRecovery::retry_url() const {
  // A page that sent the window elsewhere must not keep the player on an error page for a host
  // that is not the game's: trying again goes home unless what failed is on the game's origin.
  if (trouble_ && same_origin(trouble_->url, home_url_)) return trouble_->url;
  return home_url_;
}

std::string PageRecovery::current_url() const {
  std::string url = window_.webview_url();
  return url.empty() ? home_url_ : url;
}

void PageRecovery::arm_load_timer() {
  cancel(load_timer_);
  load_timer_ = loop_.run_after(settings_.load_timeout, [this] {
    load_timer_ = 0;
    load_failed({platform::LoadFailureKind::TimedOut, loading_url_,
                 fmt::format("nothing arrived within {} s", whole_seconds(settings_.load_timeout)),
                 0});
  });
}

void PageRecovery::load(const std::string& url) {
  loading_url_ = url;
  window_.load_url(url);
  arm_load_timer();
}

void PageRecovery::committed(const std::string& url) {
  cancel(load_timer_);
  // The error page's own commit must leave `trouble_` and the retry timer alone: the page is drawn
  // from the one and left by the other.
  if (is_error_page_url(url)) return;
  trouble_.reset();
  retry_due_.reset();
  cancel(retry_timer_);
  retry_.succeeded();
}

void PageRecovery::load_failed(platform::LoadFailure failure) {
  cancel(load_timer_);
  // Answering a failure of the error page with the error page again could go round without end.
  if (is_error_page_url(failure.url)) return;
  log_line(fmt::format("{} could not be loaded ({}); showing the error page", failure.url,
                       failure.detail));
  PageTrouble trouble;
  // Copied before `failure` is moved from on the next line.
  trouble.url = failure.url;
  trouble.load = std::move(failure);
  show_error(std::move(trouble), true);
}

void PageRecovery::show_error(PageTrouble trouble, bool retry_by_itself) {
  trouble_ = std::move(trouble);
  cancel(retry_timer_);
  cancel(load_timer_);
  retry_due_.reset();
  if (retry_by_itself) {
    const auto now = loop_.now();
    // With the default settings the delays run 2, 4, 8, 16, 32 and then 60 s, until a commit
    // resets the count.
    retry_due_ = retry_.failed(now);
    retry_timer_ =
        loop_.run_after(duration_cast<std::chrono::milliseconds>(*retry_due_ - now), [this] {
          retry_timer_ = 0;
          attempt();
        });
  }
  // Not through load(): `loading_url_` keeps the address last tried, and no load timeout runs
  // against the error page.
  window_.load_url(std::string(kErrorPageUrl));
}

void PageRecovery::attempt() {
  if (!trouble_) return;
  cancel(retry_timer_);
  retry_due_.reset();
  // `trouble_` stays set while the attempt loads, so another failure or network signal still finds
  // it; the time noted here spaces out attempts made for the network.
  retry_.attempting(loop_.now());
  load(retry_url());
}

void PageRecovery::network_available() {
  // Trouble from a crash has no `load`, so a returning network does not reload a page that keeps
  // crashing.
  if (!trouble_ || !trouble_->load || !retry_.network_back(loop_.now())) return;
  log_line(fmt::format("the network is available again; trying {} again", retry_url()));
  attempt();
}

void PageRecovery::retry() {
  // The player's request gives the page its full allowance of reloads again; attempt() leaves that
  // count alone.
  crashes_.reset();
  const std::string url = retry_url();
  log_line(fmt::format("trying {} again, as the player asked", url));
  cancel(retry_timer_);
  retry_due_.reset();
  retry_.attempting(loop_.now());
  load(url);
}

void PageRecovery::quit() {
  window_.destroy();
}

void PageRecovery::web_process_gone(platform::WebProcessEnd why) {
  // Both timers were waiting on the process that is gone; left running, they could end or fail the
  // page loaded next.
  cancel(unresponsive_timer_);
  cancel(load_timer_);
  const std::string url = current_url();
  const bool error_page = is_error_page_url(url);
  // The error page's own process counts apart from the game's, under the same limits.
  CrashPolicy& crashes = error_page ? error_page_crashes_ : crashes_;
  const CrashPolicy::Settings& limits = crashes.settings();
  const int64_t period = whole_seconds(limits.period);
  if (crashes.gone(loop_.now()) == CrashPolicy::Decision::Reload) {
    log_line(fmt::format("the web process of {} {}; loading the page again ({} of {} within {} s)",
                         url, went(why), crashes.recent_reloads(), limits.max_reloads, period));
    if (error_page) {
      window_.load_url(std::string(kErrorPageUrl));
    } else {
      load(url);
    }
    return;
  }
  if (error_page) {
    // Nothing is left to show: the window stays empty, and its close button still works.
    log_line(
        fmt::format("the web process of {} {} again, {} times within {} s; leaving the "
                    "window empty",
                    url, went(why), limits.max_reloads + 1, period));
    return;
  }
  log_line(
      fmt::format("the web process of {} {} again, {} times within {} s; showing the error "
                  "page",
                  url, went(why), limits.max_reloads + 1, period));
  PageTrouble trouble;
  trouble.url = url;
  trouble.gone = why;
  trouble.times = static_cast<int>(limits.max_reloads + 1);
  // Nothing is scheduled here, and network_available() skips this kind of trouble, so the next try
  // is the player's.
  show_error(std::move(trouble), false);
}

void PageRecovery::responsiveness(bool responsive) {
  if (responsive) {
    cancel(unresponsive_timer_);
    return;
  }
  // A repeated report must not restart the wait, or a page reported again and again would never
  // reach the limit.
  if (unresponsive_timer_) return;
  unresponsive_timer_ = loop_.run_after(settings_.unresponsive_limit, [this] {
    unresponsive_timer_ = 0;
    log_line(fmt::format("{} has not answered for {} s; ending its web process", current_url(),
                         whole_seconds(settings_.unresponsive_limit)));
    window_.terminate_web_process();
  });
}

std::string PageRecovery::error_page() const {
  // With no trouble recorded, the page is drawn as a plain load failure of the home address.
  const PageTrouble trouble =
      trouble_.value_or(PageTrouble{home_url_, platform::LoadFailure{}, {}, 0});
  std::optional<int> retry_in;
  if (retry_due_) {
    const auto left = duration_cast<std::chrono::milliseconds>(*retry_due_ - loop_.now());
    // A due time already past is shown as 0, not as a negative count.
    retry_in = static_cast<int>(whole_seconds(std::max(left, std::chrono::milliseconds(0))));
  }
  return render_error_page(describe(trouble), retry_in);
}

}  // namespace quillmar
