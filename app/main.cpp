// The launcher's entry point.
#include "app/fatal.h"
#include "app/startup.h"
#include "platform/gtk/gtk_platform.h"

int main() {
  quillmar::install_fatal_terminate_handler();
  return quillmar::run_reporting_failures([] {
    auto platform = quillmar::platform::gtk::GtkPlatform::create();
    if (!platform) {
      quillmar::report_fatal("error while running the application: " + platform.message());
      return quillmar::kFatalExitStatus;
    }
    return quillmar::run_launcher(**platform);
  });
}
