// Keeps a window from showing a dead screen. A page that fails to load is replaced by the
// launcher's error page, which tries again by itself with back-off and as soon as the network
// comes back (the game's own address, unless what failed is on its origin); a page whose web
// process crashes, or stops answering for long, is loaded again by itself a few times, and then the
// error page lets the player decide. Each of these writes one line to standard error. Main thread
// only.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/crash_policy.h"
#include "app/error_page.h"
#include "app/retry_policy.h"
#include "platform/platform.h"

namespace quillmar {

class PageRecovery {
 public:
  struct Settings {
    RetryPolicy::Settings retry;
    CrashPolicy::Settings crash;
    // A load the launcher starts that has shown nothing by then has failed.
    std::chrono::milliseconds load_timeout{30000};
    // A web process that has not answered for this long is ended (and counts as a crash).
    std::chrono::milliseconds unresponsive_limit{15000};
  };

  // `home_url`: what the window shows when nothing else is known (its configured address). The
  // window's first load has just been started.
  PageRecovery(platform::EventLoop& loop, platform::Window& window, std::string home_url,
               Settings settings);
  PageRecovery(platform::EventLoop& loop, platform::Window& window, std::string home_url)
      : PageRecovery(loop, window, std::move(home_url), Settings{}) {}
  ~PageRecovery();
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;

  // What the web view reports.
  void committed(const std::string& url);
  void load_failed(platform::LoadFailure failure);
  void web_process_gone(platform::WebProcessEnd why);
  void responsiveness(bool responsive);
  // The network is available again.
  void network_available();

  // The error page's buttons.
  void retry();
  void quit();

  bool showing_error() const { return trouble_.has_value(); }
  // The error page for what went wrong last.
  std::string error_page() const;

 private:
  void show_error(PageTrouble trouble, bool retry_by_itself);
  // Loads `url` and gives it until the load timeout to show something.
  void load(const std::string& url);
  void arm_load_timer();
  void attempt();
  void cancel(platform::EventLoop::TimerId& timer);
  std::string current_url() const;
  // What trying again loads: the failed page when it is on the game's origin, else home.
  std::string retry_url() const;

  platform::EventLoop& loop_;
  platform::Window& window_;
  std::string home_url_;
  Settings settings_;
  RetryPolicy retry_;
  CrashPolicy crashes_;
  CrashPolicy error_page_crashes_;      // the error page's own web process
  std::optional<PageTrouble> trouble_;  // shown on the error page
  std::string loading_url_;             // the launcher's last load
  std::optional<platform::EventLoop::Clock::time_point> retry_due_;
  platform::EventLoop::TimerId retry_timer_ = 0;
  platform::EventLoop::TimerId load_timer_ = 0;
  platform::EventLoop::TimerId unresponsive_timer_ = 0;
};

}  // namespace quillmar
