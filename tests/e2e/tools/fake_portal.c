// A stand-in for the XDG desktop portal's settings, for the end-to-end tests: on the session bus
// named by DBUS_SESSION_BUS_ADDRESS it answers org.freedesktop.appearance color-scheme (ReadOne
// and Read) and announces changes with SettingChanged. It prints "ready" once it owns its name
// and then reads lines from standard input: "dark", "light" or "none" set the scheme (1, 2, 0).
//   fake_portal [dark|light|none]
#include <gio/gio.h>
#include <stdio.h>
#include <string.h>

// Serves a single setting from one GLib main loop, where bus calls and standard input take turns,
// so the shared scheme needs no lock. main connects, exports the object and watches the input
// before it asks for the bus name. After that on_call answers from scheme, while on_input changes
// it and broadcasts the new value over the connection kept in bus.
static const char* kIntrospection =
    "<node><interface name='org.freedesktop.portal.Settings'>"
    "<method name='ReadOne'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    "</interface></node>";

static guint32 scheme = 2;
static GDBusConnection* bus;

static guint32 scheme_of(const char* name) {
  // Names other than these two, an empty line included, give 0.
  if (strcmp(name, "dark") == 0) return 1;
  if (strcmp(name, "light") == 0) return 2;
  return 0;
}

static void on_call(GDBusConnection* connection, const gchar* sender, const gchar* path,
                    const gchar* interface, const gchar* method, GVariant* parameters,
                    GDBusMethodInvocation* invocation, gpointer user) {
  (void)connection, (void)sender, (void)path, (void)interface, (void)user;
  const gchar* ns = NULL;
  const gchar* key = NULL;
  // The & in the format borrows both strings from parameters, so they are not freed here.
  g_variant_get(parameters, "(&s&s)", &ns, &key);
  if (strcmp(ns, "org.freedesktop.appearance") != 0 || strcmp(key, "color-scheme") != 0) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "no such setting");
    return;
  }
  GVariant* value = g_variant_new_uint32(scheme);
  // Read wraps the value in one more variant than ReadOne.
  if (strcmp(method, "Read") == 0) value = g_variant_new_variant(value);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

static gboolean on_input(GIOChannel* channel, GIOCondition condition, gpointer user) {
  (void)condition, (void)user;
  gchar* line = NULL;
  // End of input or a read error stops the loop, so a test can end the program by closing its
  // standard input.
  if (g_io_channel_read_line(channel, &line, NULL, NULL, NULL) != G_IO_STATUS_NORMAL) {
    g_main_loop_quit((GMainLoop*)user);
    return G_SOURCE_REMOVE;
  }
  // The line arrives with its terminator; "dark\n" would not compare equal to "dark" without this.
  g_strstrip(line);
  scheme = scheme_of(line);
  g_free(line);
  // The NULL destination makes this a broadcast, and it goes out even when the scheme stays the
  // same.
  g_dbus_connection_emit_signal(
      bus, NULL, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
      "SettingChanged",
      g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                    g_variant_new_uint32(scheme)),
      NULL);
  // The signal has left the process before "set" is printed, so whoever reads that line knows the
  // change was sent.
  g_dbus_connection_flush_sync(bus, NULL, NULL);
  printf("set %u\n", scheme);
  fflush(stdout);
  return G_SOURCE_CONTINUE;
}

static void on_name(GDBusConnection* connection, const gchar* name, gpointer user) {
  (void)connection, (void)name, (void)user;
  printf("ready\n");
  fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc > 1) scheme = scheme_of(argv[1]);
  GError* error = NULL;
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (!bus) {
    fprintf(stderr, "fake_portal: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, NULL);
  GDBusInterfaceVTable vtable = {on_call, NULL, NULL, {0}};
  // Exported before the name is requested, so a client that sees the name also finds the object.
  g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", node->interfaces[0],
                                    &vtable, NULL, NULL, NULL);
  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, G_IO_IN | G_IO_HUP, on_input, loop);
  g_bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
                               on_name, NULL, NULL, NULL);
  g_main_loop_run(loop);
  return 0;
}
