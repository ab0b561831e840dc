// What the launcher hands to the rest of the desktop: links and files to their default
// handlers, files to the file manager. Every method may be called from any thread and blocks
// the calling thread until the desktop has accepted or refused the request, so callers are
// worker threads, never the main thread. No method runs a shell command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillmar::platform {

// A request the desktop refused: its own text and the best system error number for it.
struct DesktopError {
  std::string text;
  int code = 0;
};

// How a request to show files in the file manager went.
struct ShowItemsOutcome {
  enum class Kind {
    Shown,          // the file manager took the request
    NoFileManager,  // none answered (none running, none installed, not reachable)
    Refused,        // one answered and refused; the next request may still go on
    Failed,         // the request could not be made: the call fails with `detail`
  };
  Kind kind = Kind::Shown;
  std::string detail;  // the file manager's text, for Refused; the failure's, for Failed
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Hands `uri` unchanged to the handler registered for its scheme, or to the application
  // `program` names when it is given.
  virtual std::optional<DesktopError> open_uri(const std::string& uri,
                                               const std::optional<std::string>& program) = 0;
  // Opens an absolute file or folder path with its default handler, or with `program`.
  virtual std::optional<DesktopError> open_path(const std::string& path,
                                                const std::optional<std::string>& program) = 0;
  // Asks the file manager to show `folder` with exactly `items` (absolute paths inside it)
  // selected.
  virtual ShowItemsOutcome show_items(const std::string& folder,
                                      const std::vector<std::string>& items) = 0;
  // Holds (true) or lets go of (false) the desktop's idle inhibitor: while it is held, neither
  // the screensaver nor the display's power saving starts. Holding it twice holds it once. A
  // desktop that offers none ignores the request.
  virtual void keep_awake(bool on) { (void)on; }
};

}  // namespace quillmar::platform
