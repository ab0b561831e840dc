// A native window's geometry as the window manager last confirmed it, and the requests made to
// it in the order they were posted. The window manager answers asynchronously, and may adjust a
// request or ignore it. Requests therefore go out one at a time, each once the window manager has
// answered the one before (or once it has waited long enough that no answer will come), so that a
// request computed from the window (centring) sees the result of those before it. While the
// window is full screen, size and position requests change the placement it gets back when full
// screen ends: a placement saved before full screen never undoes a later request. Platform-neutral
// and driven by the backend's events and clock, so that every ordering rule is tested against a
// scripted window manager.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

#include "platform/geometry.h"

namespace quillmar::platform {

class WindowRequests {
 public:
  using Clock = std::chrono::steady_clock;

  // What the window system shows, in physical pixels.
  struct Shown {
    Rect frame;          // the outer rectangle, frame included
    PhysicalSize inner;  // the client area
    bool fullscreen = false;
    bool maximized = false;
    bool operator==(const Shown&) const = default;
  };

  // How the backend passes a request on to the window manager. resize and move answer what they
  // actually asked for, after the backend's own rounding to what the window system can express.
  class Manager {
   public:
    virtual ~Manager() = default;
    virtual PhysicalSize resize(PhysicalSize inner) = 0;
    virtual PhysicalPosition move(PhysicalPosition frame_origin) = 0;
    // `frame`: where the window is, which decides the monitor that full screen covers.
    virtual void set_fullscreen(bool on, const Rect& frame) = 0;
    virtual void set_maximized(bool on) = 0;
  };

  // Where the frame's top-left corner goes, computed from the frame the window has when the
  // request's turn comes (out of full screen: the frame it will get back); absent to stay.
  using Placement = std::function<std::optional<PhysicalPosition>(const Rect& frame)>;

  // How long a request waits for the window manager's answer before the next one goes out.
  static constexpr std::chrono::milliseconds kAnswerTimeout{1000};

  WindowRequests(Manager& manager, Shown initial) : manager_(manager), shown_(initial) {}

  // The window manager's answer: a configure or state event, with what the window shows now.
  void shown(const Shown& now, Clock::time_point at);
  // The window opens in full screen; `inner` is its client area whenever it leaves full screen,
  // at the window manager's default place.
  void open_fullscreen(PhysicalSize inner, Clock::time_point now);

  // Requests, in the order posted. A window that is maximised leaves that state before a size,
  // position or placement request (a placement is computed from the maximised frame).
  void set_fullscreen(bool on, Clock::time_point now);
  void set_maximized(bool on, Clock::time_point now);
  void set_inner_size(PhysicalSize size, Clock::time_point now);
  void set_outer_position(PhysicalPosition position, Clock::time_point now);
  void place(Placement where, Clock::time_point now);

  // When the request in flight stops waiting for an answer; tick() then sends the next one.
  std::optional<Clock::time_point> deadline() const;
  void tick(Clock::time_point now);

  // What the window manager last confirmed.
  const Shown& confirmed() const { return shown_; }
  // True when no request waits to go out or for its answer.
  bool settled() const { return !waiting_ && queue_.empty(); }

 private:
  // One request waiting to go out; which fields count depends on its kind.
  struct Step {
    enum class Kind {
      Fullscreen,
      Maximize,
      Resize,
      Move,
      Place,
      Restore,  // the placement from before full screen, once it has ended
    };
    Kind kind;
    bool on = false;            // Fullscreen, Maximize
    PhysicalSize size;          // Resize
    PhysicalPosition position;  // Move
    Placement where;            // Place
  };

  // What the window manager's answer to the request in flight looks like.
  struct Expect {
    std::optional<bool> fullscreen;
    std::optional<bool> maximized;
    std::optional<PhysicalSize> inner;
    std::optional<PhysicalPosition> position;
    bool met_by(const Shown& shown) const;
  };

  // The placement a full-screen window gets back.
  struct Saved {
    std::optional<PhysicalPosition> position;  // absent: the window manager's choice
    PhysicalSize inner;
    PhysicalSize frame_extra;  // the frame around the client area
  };

  void post(Step step, Clock::time_point now);
  void pump(Clock::time_point now);
  // Starts one step: sends it and sets what to wait for, or finishes at once.
  void start(Step& step, Clock::time_point now);
  void wait_for(Expect expect, Clock::time_point now);
  Rect saved_frame() const;

  Manager& manager_;
  Shown shown_;
  std::deque<Step> queue_;
  std::optional<Expect> waiting_;
  Clock::time_point deadline_{};
  std::optional<Saved> saved_;
};

}  // namespace quillmar::platform
