/*
 * Folds what is reported per window into one yes or no for the desktop. Each report changes a
 * single entry keyed by label, then apply() works out the answer over all entries.
 */
#include "app/keep_awake.h"

#include <algorithm>

namespace quillmar {

KeepAwake::~KeepAwake() {
  if (held_) desktop_.keep_awake(false);
}

void KeepAwake::shown(std::string_view label, bool focused, bool fullscreen, bool minimized) {
  // An unknown label gets an entry with both flags false, so shown() and playing() may come in
  // either order.
  auto it = windows_.try_emplace(std::string(label)).first;
  it->second.in_front = focused && fullscreen && !minimized;
  apply();
}

void KeepAwake::playing(std::string_view label, bool playing) {
  auto it = windows_.try_emplace(std::string(label)).first;
  it->second.playing = playing;
  apply();
}

void KeepAwake::forget(std::string_view label) {
  if (auto it = windows_.find(label); it != windows_.end()) windows_.erase(it);
  apply();
}

void KeepAwake::apply() {
  const bool wanted = std::any_of(windows_.begin(), windows_.end(), [](const auto& entry) {
    return entry.second.in_front || entry.second.playing;
  });
  if (wanted == held_) return;
  held_ = wanted;
  desktop_.keep_awake(wanted);
}

}  // namespace quillmar
