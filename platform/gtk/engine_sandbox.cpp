#include "platform/gtk/engine_sandbox.h"

#include <glib.h>

namespace quillmar::platform::gtk {

EngineSandbox probe_engine_sandbox() {
  for (const char* helper : {QUILLMAR_BWRAP, QUILLMAR_DBUS_PROXY}) {
    if (!g_file_test(helper, G_FILE_TEST_IS_EXECUTABLE))
      return {false, std::string(helper) + " is not installed"};
  }
  // The namespaces the engine asks of bubblewrap for a web process; where the kernel or the
  // container refuses them the engine could not start a page at all.
  const char* argv[] = {QUILLMAR_BWRAP,
                        "--unshare-all",
                        "--die-with-parent",
                        "--ro-bind",
                        "/",
                        "/",
                        "--proc",
                        "/proc",
                        "--dev",
                        "/dev",
                        "true",
                        nullptr};
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const gboolean ran =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr,
                   nullptr, nullptr, &err, &status, &error);
  EngineSandbox out;
  if (!ran) {
    out.why_not = std::string(QUILLMAR_BWRAP) + " cannot run: " + (error ? error->message : "");
  } else if (!g_spawn_check_wait_status(status, nullptr)) {
    std::string text = err ? err : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (const auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    out.why_not = "bubblewrap cannot make its namespaces" + (text.empty() ? "" : " (" + text + ")");
  } else {
    out.usable = true;
  }
  g_clear_error(&error);
  g_free(err);
  return out;
}

}  // namespace quillmar::platform::gtk
