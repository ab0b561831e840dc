/* A stand-in desktop file manager for the end-to-end tests: owns org.freedesktop.FileManager1
 * on the session bus and appends every ShowItems, ShowFolders and ShowItemProperties call to a
 * file, one JSON line per call: {"method": "...", "uris": [...], "startupId": "..."}.
 * Prints "ready" on standard output once it owns the name.
 *
 *   file-manager RECORD_FILE
 */
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>

/* Turns each bus call into one line of JSON text. main stores the record path and hands the parsed
   interface to on_bus, which exports the object; on_call then serves all three methods alike,
   since they share one signature and differ only in the name written. Control stays in the main
   loop until the process is ended or on_lost exits. */
static const char introspection[] =
    "<node>"
    "  <interface name='org.freedesktop.FileManager1'>"
    "    <method name='ShowItems'>"
    "      <arg type='as' name='uris' direction='in'/>"
    "      <arg type='s' name='startupId' direction='in'/>"
    "    </method>"
    "    <method name='ShowFolders'>"
    "      <arg type='as' name='uris' direction='in'/>"
    "      <arg type='s' name='startupId' direction='in'/>"
    "    </method>"
    "    <method name='ShowItemProperties'>"
    "      <arg type='as' name='uris' direction='in'/>"
    "      <arg type='s' name='startupId' direction='in'/>"
    "    </method>"
    "  </interface>"
    "</node>";

static const char* record_path;

static void append_json_string(GString* out, const char* text) {
  g_string_append_c(out, '"');
  /* Read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative where char is signed,
     pass the test for control bytes and get escaped; they are copied unchanged. */
  for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
    if (*p == '"' || *p == '\\') {
      g_string_append_c(out, '\\');
      g_string_append_c(out, (char)*p);
    } else if (*p < 0x20) {
      g_string_append_printf(out, "\\u%04x", *p);
    } else {
      g_string_append_c(out, (char)*p);
    }
  }
  g_string_append_c(out, '"');
}

static void on_call(GDBusConnection* connection, const char* sender, const char* object_path,
                    const char* interface_name, const char* method_name, GVariant* parameters,
                    GDBusMethodInvocation* invocation, gpointer user_data) {
  (void)connection, (void)sender, (void)object_path, (void)interface_name, (void)user_data;
  GVariantIter* uris = NULL;
  const char* startup_id = NULL;
  /* The array comes back as a newly allocated iterator that must be freed below, while startup_id
     is only borrowed from parameters. */
  g_variant_get(parameters, "(as&s)", &uris, &startup_id);
  GString* line = g_string_new("{\"method\": ");
  append_json_string(line, method_name);
  g_string_append(line, ", \"uris\": [");
  const char* uri;
  gboolean first = TRUE;
  while (g_variant_iter_loop(uris, "&s", &uri)) {
    /* The comma goes before every element but the first, so an empty array yields []. */
    if (!first) g_string_append(line, ", ");
    append_json_string(line, uri);
    first = FALSE;
  }
  g_variant_iter_free(uris);
  g_string_append(line, "], \"startupId\": ");
  append_json_string(line, startup_id);
  g_string_append(line, "}\n");
  /* Opened and closed within each call, so the line is handed to the system before the reply goes
     out and a caller that has its answer can read the record. */
  FILE* out = fopen(record_path, "a");
  if (out) {
    fputs(line->str, out);
    fclose(out);
  }
  g_string_free(line, TRUE);
  /* NULL sends an empty reply, as these methods have no output arguments. */
  g_dbus_method_invocation_return_value(invocation, NULL);
}

/* Runs once the connection exists but before the name is requested, so the object is in place when
   clients first see the name. */
static void on_bus(GDBusConnection* connection, const char* name, gpointer user_data) {
  (void)name;
  GDBusNodeInfo* info = user_data;
  static const GDBusInterfaceVTable vtable = {on_call, NULL, NULL, {0}};
  g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1",
                                    info->interfaces[0], &vtable, NULL, NULL, NULL);
}

static void on_name(GDBusConnection* connection, const char* name, gpointer user_data) {
  (void)connection, (void)name, (void)user_data;
  printf("ready\n");
  fflush(stdout);
}

/* Also called when no bus connection can be made or the name is lost later; status 1 sets these
   apart from the usage error's 2. */
static void on_lost(GDBusConnection* connection, const char* name, gpointer user_data) {
  (void)connection, (void)user_data;
  fprintf(stderr, "file-manager: could not own %s\n", name);
  exit(1);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: file-manager RECORD_FILE\n");
    return 2;
  }
  record_path = argv[1];
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(introspection, NULL);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
                 on_bus, on_name, on_lost, info, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
