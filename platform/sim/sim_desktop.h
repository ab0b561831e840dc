// An in-memory desktop: records every request the launcher hands it, and answers as the test
// decides. Safe from any thread, as the real one is.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace quillmar::platform::sim {

class SimDesktop final : public Desktop {
 public:
  struct Request {
    enum class Kind { OpenUri, OpenPath, ShowItems };
    Kind kind = Kind::OpenUri;
    std::string target;  // the URI, the path, or the folder to show
    std::optional<std::string> program;
    std::vector<std::string> items;  // what to select, for ShowItems
  };

  std::optional<DesktopError> open_uri(const std::string& uri,
                                       const std::optional<std::string>& program) override;
  std::optional<DesktopError> open_path(const std::string& path,
                                        const std::optional<std::string>& program) override;
  ShowItemsOutcome show_items(const std::string& folder,
                              const std::vector<std::string>& items) override;

  void keep_awake(bool on) override;
  // Every keep_awake request, in order.
  std::vector<bool> awake_requests() const;

  // Everything that reached the desktop, in order.
  std::vector<Request> requests() const;

  // Test controls: every later open fails with `error`; the file manager answers `outcome`.
  void refuse_opening(DesktopError error);
  void set_file_manager(ShowItemsOutcome outcome);

 private:
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::vector<bool> awake_requests_;
  std::optional<DesktopError> open_refusal_;
  ShowItemsOutcome file_manager_;
};

}  // namespace quillmar::platform::sim
