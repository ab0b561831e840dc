// Keeps the desktop awake while a game is played: a game played with a pad gives the desktop no
// keyboard or mouse input, and its screensaver or display power saving would start mid-game.
// Held while one of the windows is in front and full screen, or plays sound; let go when none
// is (minimised, out of full screen, behind another window, silent, closed) and when the
// launcher ends. The desktop hears only changes.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace quillmar {

class KeepAwake {
 public:
  explicit KeepAwake(platform::Desktop& desktop) : desktop_(desktop) {}
  ~KeepAwake();
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;

  // What the window of `label` shows now.
  void shown(std::string_view label, bool focused, bool fullscreen, bool minimized);
  // Whether its page plays sound.
  void playing(std::string_view label, bool playing);
  // The window is gone.
  void forget(std::string_view label);

 private:
  struct Window {
    bool in_front = false;
    bool playing = false;
  };
  void apply();

  platform::Desktop& desktop_;
  std::map<std::string, Window, std::less<>> windows_;
  bool held_ = false;
};

}  // namespace quillmar
