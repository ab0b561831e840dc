// The launcher's entry point.
#include <cstdio>

#include "app/startup.h"
#include "platform/gtk/gtk_platform.h"

int main() {
  auto platform = quillmar::platform::gtk::GtkPlatform::create();
  if (!platform) {
    std::fprintf(stderr, "Failed to setup app: %s\n", platform.message().c_str());
    return quillmar::kFatalExitStatus;
  }
  return quillmar::run_launcher(**platform);
}
