// The launcher's entry point on Linux.
#include "app/startup.h"
#include "platform/gtk/gtk_platform.h"

int main() {
  // Creation happens inside the callback so that launch() has its terminate handler in place first
  // and reports a failed create() itself.
  return quillmar::launch([]() -> quillmar::Result<std::unique_ptr<quillmar::platform::Platform>> {
    auto platform = quillmar::platform::gtk::GtkPlatform::create();
    if (!platform) return platform.error();
    return std::unique_ptr<quillmar::platform::Platform>(std::move(*platform));
  });
}
