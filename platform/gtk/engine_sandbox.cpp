#include "platform/gtk/engine_sandbox.h"

#include <gio/gio.h>

namespace quillmar::platform::gtk {

EngineSandbox probe_engine_sandbox() {
  for (const char* helper : {QUILLMAR_BWRAP, QUILLMAR_DBUS_PROXY}) {
    if (!g_file_test(helper, G_FILE_TEST_IS_EXECUTABLE))
      return {false, std::string(helper) + " is not installed"};
  }
  // The engine hands the web process the session bus through a proxy; a bus that is named but
  // cannot be reached leaves the proxy, and so every page, unable to start.
  if (const char* bus = g_getenv("DBUS_SESSION_BUS_ADDRESS"); bus && *bus) {
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!connection) {
      std::string why = std::string("the session bus cannot be reached: ") +
                        (error ? error->message : "unknown error");
      g_clear_error(&error);
      return {false, why};
    }
    g_object_unref(connection);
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
