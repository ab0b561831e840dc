// One running launcher per user session: a named mutex in the session's namespace (Local\) says
// which process is the instance, and a hidden message-only window of that process, found by its
// class and the application id, is how a later start asks it to show itself.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "support/result.h"

namespace quillmar::platform::win32 {

class SingleInstance {
 public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process is now the instance of `app_id`; `on_activate` then runs on this
  // (the main) thread each time a later start asks. False when another process is: it has
  // been asked to show itself.
  Result<bool> claim(const std::string& app_id, std::function<void()> on_activate);

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HANDLE mutex_ = nullptr;
  HWND listener_ = nullptr;
  std::function<void()> on_activate_;
};

}  // namespace quillmar::platform::win32
