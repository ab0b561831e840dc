// The desktop of a GIO session: default handlers through GIO's application registry (which
// goes through the desktop portal when the launcher runs sandboxed), the file manager through
// its org.freedesktop.FileManager1 service on the session bus, the idle inhibitor through the
// screensaver's service there.
#pragma once

#include "platform/desktop.h"
#include "platform/gtk/idle_inhibitor.h"

namespace quillmar::platform::gtk {

class GtkDesktop final : public Desktop {
 public:
  std::optional<DesktopError> open_uri(const std::string& uri,
                                       const std::optional<std::string>& program) override;
  std::optional<DesktopError> open_path(const std::string& path,
                                        const std::optional<std::string>& program) override;
  ShowItemsOutcome show_items(const std::string& folder,
                              const std::vector<std::string>& items) override;
  void keep_awake(bool on) override { idle_.hold(on); }

 private:
  IdleInhibitor idle_;
};

}  // namespace quillmar::platform::gtk
