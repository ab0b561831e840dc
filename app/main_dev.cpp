// The development launcher, quillmar-dev: the shipped launcher pointed at a game's address given
// on its command line, trusting a certificate for that host only, with the developer tools on
// F12. Never packaged: players get `quillmar`, which reads no command line.
#include <string_view>
#include <vector>

#include "app/fatal.h"
#include "app/launch_settings.h"
#include "app/startup.h"
#include "platform/gtk/gtk_platform.h"

namespace {

constexpr std::string_view kUsage =
    "usage: quillmar-dev --url <https address> [--cert <PEM file>]\n"
    "  opens the address as the launcher opens its game; the address's host is granted what "
    "the game host is\n"
    "  --cert: a certificate trusted for that host only (a local server's self-signed one)";

}  // namespace

int main(int argc, char** argv) {
  quillmar::install_fatal_terminate_handler();
  std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto settings = quillmar::dev_launch_settings(args);
  if (!settings) {
    quillmar::report_fatal("quillmar-dev: " + settings.message() + "\n" + std::string(kUsage));
    return quillmar::kFatalExitStatus;
  }
  return quillmar::run_reporting_failures([&] {
    auto platform = quillmar::platform::gtk::GtkPlatform::create();
    if (!platform) {
      quillmar::report_fatal("error while running the application: " + platform.message());
      return quillmar::kFatalExitStatus;
    }
    return quillmar::run_launcher(**platform, *settings);
  });
}
