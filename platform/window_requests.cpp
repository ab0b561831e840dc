/*
 * Queues window geometry changes and feeds them to the manager while nothing is awaited. post()
 * appends a step and pump() starts steps until one sets waiting_; a matching shown() or a tick()
 * past the deadline clears it and pumps again. start() judges each step against the state
 * confirmed at that moment, so it may drop the step, store it in saved_ or put other steps ahead
 * of it.
 */
#include "platform/window_requests.h"

#include <utility>

namespace quillmar::platform {
namespace {

// Clamped at zero because the sizes are unsigned: outer 816 by 639 and inner 800 by 600 give 16 by
// 39, while an outer size smaller than the inner one would wrap.
PhysicalSize difference(PhysicalSize outer, PhysicalSize inner) {
  return {outer.width > inner.width ? outer.width - inner.width : 0u,
          outer.height > inner.height ? outer.height - inner.height : 0u};
}

PhysicalSize sum(PhysicalSize a, PhysicalSize b) {
  return {a.width + b.width, a.height + b.height};
}

}  // namespace

// Unset fields match anything, so an Expect with none set is met at once.
bool WindowRequests::Expect::met_by(const Shown& shown) const {
  return (!fullscreen || *fullscreen == shown.fullscreen) &&
         (!maximized || *maximized == shown.maximized) && (!inner || *inner == shown.inner) &&
         (!position || *position == shown.frame.position);
}

void WindowRequests::shown(const Shown& now, Clock::time_point at) {
  shown_ = now;
  if (waiting_ && waiting_->met_by(shown_)) {
    waiting_.reset();
    pump(at);
  }
}

void WindowRequests::open_fullscreen(PhysicalSize inner, Clock::time_point now) {
  // With no saved position, Restore only resizes and sends no move.
  saved_ = Saved{std::nullopt, inner, difference(shown_.frame.size, shown_.inner)};
  manager_.set_fullscreen(true, shown_.frame);
  if (!shown_.fullscreen) {
    Expect expect;
    expect.fullscreen = true;
    wait_for(expect, now);
  }
}

void WindowRequests::set_fullscreen(bool on, Clock::time_point now) {
  post({Step::Kind::Fullscreen, on, {}, {}, {}}, now);
}
void WindowRequests::set_maximized(bool on, Clock::time_point now) {
  post({Step::Kind::Maximize, on, {}, {}, {}}, now);
}
void WindowRequests::set_inner_size(PhysicalSize size, Clock::time_point now) {
  post({Step::Kind::Resize, false, size, {}, {}}, now);
}
void WindowRequests::set_outer_position(PhysicalPosition position, Clock::time_point now) {
  post({Step::Kind::Move, false, {}, position, {}}, now);
}
void WindowRequests::place(Placement where, Clock::time_point now) {
  post({Step::Kind::Place, false, {}, {}, std::move(where)}, now);
}

std::optional<WindowRequests::Clock::time_point> WindowRequests::deadline() const {
  if (!waiting_) return std::nullopt;
  return deadline_;
}

void WindowRequests::tick(Clock::time_point now) {
  if (!waiting_ || now < deadline_) return;
  // No answer: the window manager refused or changed nothing. What it shows stays the truth.
  waiting_.reset();
  pump(now);
}

void WindowRequests::post(Step step, Clock::time_point now) {
  queue_.push_back(std::move(step));
  pump(now);
}

void WindowRequests::pump(Clock::time_point now) {
  while (!waiting_ && !queue_.empty()) {
    Step step = std::move(queue_.front());
    queue_.pop_front();
    start(step, now);
  }
}

void WindowRequests::wait_for(Expect expect, Clock::time_point now) {
  // A request that changes nothing may bring no event, so waiting for one would stall the queue
  // until the timeout.
  if (expect.met_by(shown_)) return;
  waiting_ = expect;
  deadline_ = now + kAnswerTimeout;
}

Rect WindowRequests::saved_frame() const {
  return {saved_->position.value_or(shown_.frame.position),
          sum(saved_->inner, saved_->frame_extra)};
}

void WindowRequests::start(Step& step, Clock::time_point now) {
  using Kind = Step::Kind;
  // A request that the maximised state would swallow goes after leaving it.
  auto after_unmaximize = [&](Step again) {
    // Pushed in reverse: the unmaximise lands in front and runs first, then the repeated step,
    // then whatever was already queued.
    queue_.push_front(std::move(again));
    queue_.push_front({Kind::Maximize, false, {}, {}, {}});
  };
  Expect expect;
  switch (step.kind) {
    case Kind::Fullscreen:
      // Already in the wanted state: returning here also keeps a repeated request from overwriting
      // saved_ with the full-screen geometry.
      if (step.on == shown_.fullscreen) return;
      if (step.on) {
        saved_ =
            Saved{shown_.frame.position, shown_.inner, difference(shown_.frame.size, shown_.inner)};
      } else {
        // The saved placement goes back once full screen has ended, before anything posted
        // after this request.
        queue_.push_front({Kind::Restore, false, {}, {}, {}});
      }
      manager_.set_fullscreen(step.on, shown_.frame);
      expect.fullscreen = step.on;
      break;
    case Kind::Maximize:
      if (step.on == shown_.maximized || shown_.fullscreen) return;
      manager_.set_maximized(step.on);
      expect.maximized = step.on;
      break;
    case Kind::Resize:
      if (shown_.fullscreen) {
        // Full screen entered by the window manager's own means: nothing was saved, and the
        // size is what the window gets back.
        if (!saved_) saved_ = Saved{std::nullopt, step.size, {}};
        saved_->inner = step.size;
        return;
      }
      if (shown_.maximized) return after_unmaximize(std::move(step));
      // Waits for the size the manager says it asked for, since a rounded size would never equal
      // step.size.
      expect.inner = manager_.resize(step.size);
      break;
    case Kind::Move:
      if (shown_.fullscreen) {
        if (saved_) saved_->position = step.position;
        return;
      }
      if (shown_.maximized) return after_unmaximize(std::move(step));
      expect.position = manager_.move(step.position);
      break;
    case Kind::Place: {
      if (shown_.fullscreen) {
        if (!saved_) return;
        if (auto position = step.where(saved_frame())) saved_->position = *position;
        return;
      }
      auto position = step.where(shown_.frame);
      if (!position) return;
      // The position worked out from the maximised frame is fixed now and requeued as a Move, so
      // the callback is not run again on the smaller frame.
      if (shown_.maximized) return after_unmaximize({Kind::Move, false, {}, *position, {}});
      expect.position = manager_.move(*position);
      break;
    }
    case Kind::Restore: {
      // If full screen did not end, saved_ is kept for a later exit.
      if (!saved_ || shown_.fullscreen) return;
      // Taking saved_ out makes the restore happen once.
      const Saved saved = *std::exchange(saved_, std::nullopt);
      expect.inner = manager_.resize(saved.inner);
      // Size and position are then awaited together: one shown() must match both.
      if (saved.position) expect.position = manager_.move(*saved.position);
      break;
    }
  }
  wait_for(expect, now);
}

}  // namespace quillmar::platform
