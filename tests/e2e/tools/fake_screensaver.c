// A stand-in for the desktop's screensaver service, for the end-to-end tests: on the session bus
// named by DBUS_SESSION_BUS_ADDRESS it answers org.freedesktop.ScreenSaver Inhibit (with cookies
// 1, 2, ...) and UnInhibit. It prints "ready" once it owns its name, then one line per call:
// "inhibit COOKIE APPLICATION: REASON" and "uninhibit COOKIE".
#include <gio/gio.h>
#include <stdio.h>
#include <string.h>

static const char* kIntrospection =
    "<node><interface name='org.freedesktop.ScreenSaver'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='UnInhibit'><arg type='u' direction='in'/></method>"
    "</interface></node>";

static guint32 next_cookie = 1;

static void on_call(GDBusConnection* connection, const gchar* sender, const gchar* path,
                    const gchar* interface, const gchar* method, GVariant* parameters,
                    GDBusMethodInvocation* invocation, gpointer user) {
  (void)connection, (void)sender, (void)path, (void)interface, (void)user;
  if (strcmp(method, "Inhibit") == 0) {
    const gchar* application = NULL;
    const gchar* reason = NULL;
    g_variant_get(parameters, "(&s&s)", &application, &reason);
    const guint32 cookie = next_cookie++;
    printf("inhibit %u %s: %s\n", cookie, application, reason);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
  } else {
    guint32 cookie = 0;
    g_variant_get(parameters, "(u)", &cookie);
    printf("uninhibit %u\n", cookie);
    g_dbus_method_invocation_return_value(invocation, NULL);
  }
  fflush(stdout);
}

static void on_name(GDBusConnection* connection, const gchar* name, gpointer user) {
  (void)connection, (void)name, (void)user;
  printf("ready\n");
  fflush(stdout);
}

int main(void) {
  GError* error = NULL;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (!bus) {
    fprintf(stderr, "fake_screensaver: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, NULL);
  GDBusInterfaceVTable vtable = {on_call, NULL, NULL, {0}};
  g_dbus_connection_register_object(bus, "/org/freedesktop/ScreenSaver", node->interfaces[0],
                                    &vtable, NULL, NULL, NULL);
  g_bus_own_name_on_connection(bus, "org.freedesktop.ScreenSaver", G_BUS_NAME_OWNER_FLAGS_NONE,
                               on_name, NULL, NULL, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
