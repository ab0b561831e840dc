// Microsoft's WebView2 loader and what it says about the installed WebView2 Runtime. The loader
// is loaded at run time from the program's own folder, so that a missing or broken loader takes
// the same path as a missing runtime (the dialog, then status 101) instead of the system's
// "DLL not found" box before the program starts.
#pragma once

#include <windows.h>

#include <string>

namespace quillmar::platform::win32 {

class WebViewRuntime {
 public:
  // Loads the loader beside the executable and asks it for the version of the runtime available
  // to this user (no browser folder of our own). Any failure means "not installed".
  static WebViewRuntime probe();
  // Asks `loader_path`'s loader instead: for tests that hand the check a loader of their own.
  static WebViewRuntime probe(const std::wstring& loader_path);

  WebViewRuntime(WebViewRuntime&& other) noexcept;
  WebViewRuntime& operator=(WebViewRuntime&& other) noexcept;
  WebViewRuntime(const WebViewRuntime&) = delete;
  WebViewRuntime& operator=(const WebViewRuntime&) = delete;
  ~WebViewRuntime();

  bool available() const { return !version_.empty(); }
  // The runtime's version ("144.0.3719.77"); empty when none is available.
  const std::string& version() const { return version_; }
  // Why no runtime is available, in the system's words; empty when one is.
  const std::string& failure() const { return failure_; }
  // The loaded loader, from which the web view's environment is created; null when it could
  // not be loaded. Valid as long as this object lives.
  HMODULE loader() const { return loader_; }

 private:
  WebViewRuntime() = default;

  HMODULE loader_ = nullptr;
  std::string version_;
  std::string failure_;
};

// The full path of `file_name` in the folder of the running executable.
std::wstring beside_executable(const wchar_t* file_name);

}  // namespace quillmar::platform::win32
