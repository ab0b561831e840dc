// The Windows shell as the launcher's desktop: links and files through the shell's execute
// request (ShellExecuteExW, no command line of the launcher's making), files shown in Explorer
// through its select-items request. Every method runs on the calling (worker) thread, which it
// initialises for COM first, and waits for the shell's answer.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/desktop.h"

namespace quillmar::platform::win32 {

// One shell execute request, as the desktop makes it.
struct ShellRequest {
  std::wstring verb;  // empty: the default verb of the target's handler
  std::wstring file;
  std::wstring parameters;  // empty but for a named program
};

class Win32Desktop final : public Desktop {
 public:
  std::optional<DesktopError> open_uri(const std::string& uri,
                                       const std::optional<std::string>& program) override;
  std::optional<DesktopError> open_path(const std::string& path,
                                        const std::optional<std::string>& program) override;
  ShowItemsOutcome show_items(const std::string& folder,
                              const std::vector<std::string>& items) override;
  // The system's execution state of the calling thread: display and system required while held.
  // The core asks on the main thread, which lives as long as the program, so what it sets stays
  // until it asks again.
  void keep_awake(bool on) override;

  // Sees every execute request before the shell does (tests check the arguments where the
  // shell cannot show where a link went); may be left empty.
  std::function<void(const ShellRequest&)> observe;

 private:
  std::optional<DesktopError> execute(const ShellRequest& request);
};

// `argument` quoted so that a program that reads its command line by the C runtime's rules
// (CommandLineToArgvW) gets it back as one argument, unchanged.
std::wstring quote_argument(std::wstring_view argument);

}  // namespace quillmar::platform::win32
