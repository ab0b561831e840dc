// Requests run on the calling worker thread. GIO's launch requests are asynchronous: each runs
// on a main context of the worker's own, which the worker iterates until the desktop has
// answered, so the GTK main loop is never involved. Links reach handlers as one argument of
// the handler's command, never through a shell.
#include "platform/gtk/gtk_desktop.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace quillmar::platform::gtk {
namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ObjectUnref {
  void operator()(gpointer o) const { g_object_unref(o); }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

// The system error number closest to a GIO error: GIO keeps its own codes, and the page is
// told a number the system's documentation explains.
int io_error_number(int code) {
  switch (code) {
    case G_IO_ERROR_NOT_FOUND:
      return ENOENT;
    case G_IO_ERROR_EXISTS:
      return EEXIST;
    case G_IO_ERROR_IS_DIRECTORY:
      return EISDIR;
    case G_IO_ERROR_NOT_DIRECTORY:
      return ENOTDIR;
    case G_IO_ERROR_NOT_EMPTY:
      return ENOTEMPTY;
    case G_IO_ERROR_FILENAME_TOO_LONG:
      return ENAMETOOLONG;
    case G_IO_ERROR_INVALID_FILENAME:
    case G_IO_ERROR_INVALID_ARGUMENT:
    case G_IO_ERROR_INVALID_DATA:
      return EINVAL;
    case G_IO_ERROR_TOO_MANY_LINKS:
      return ELOOP;
    case G_IO_ERROR_NO_SPACE:
      return ENOSPC;
    case G_IO_ERROR_PERMISSION_DENIED:
      return EACCES;
    case G_IO_ERROR_NOT_SUPPORTED:
      return EOPNOTSUPP;
    case G_IO_ERROR_CLOSED:
      return EBADF;
    case G_IO_ERROR_CANCELLED:
      return ECANCELED;
    case G_IO_ERROR_READ_ONLY:
      return EROFS;
    case G_IO_ERROR_TIMED_OUT:
      return ETIMEDOUT;
    case G_IO_ERROR_BUSY:
      return EBUSY;
    case G_IO_ERROR_WOULD_BLOCK:
      return EAGAIN;
    case G_IO_ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case G_IO_ERROR_ADDRESS_IN_USE:
      return EADDRINUSE;
    case G_IO_ERROR_HOST_UNREACHABLE:
      return EHOSTUNREACH;
    case G_IO_ERROR_NETWORK_UNREACHABLE:
      return ENETUNREACH;
    case G_IO_ERROR_CONNECTION_REFUSED:
      return ECONNREFUSED;
    case G_IO_ERROR_BROKEN_PIPE:
      return EPIPE;
    case G_IO_ERROR_NOT_CONNECTED:
      return ENOTCONN;
    case G_IO_ERROR_MESSAGE_TOO_LARGE:
      return EMSGSIZE;
    default:
      return EIO;
  }
}

int spawn_error_number(int code) {
  switch (code) {
    case G_SPAWN_ERROR_FORK:
    case G_SPAWN_ERROR_NOMEM:
      return ENOMEM;
    case G_SPAWN_ERROR_READ:
    case G_SPAWN_ERROR_CHDIR:
    case G_SPAWN_ERROR_IO:
      return EIO;
    case G_SPAWN_ERROR_ACCES:
      return EACCES;
    case G_SPAWN_ERROR_PERM:
      return EPERM;
    case G_SPAWN_ERROR_TOO_BIG:
      return E2BIG;
    case G_SPAWN_ERROR_NOEXEC:
      return ENOEXEC;
    case G_SPAWN_ERROR_NAMETOOLONG:
      return ENAMETOOLONG;
    case G_SPAWN_ERROR_NOENT:
      return ENOENT;
    case G_SPAWN_ERROR_NOTDIR:
      return ENOTDIR;
    case G_SPAWN_ERROR_LOOP:
      return ELOOP;
    case G_SPAWN_ERROR_TXTBUSY:
      return ETXTBSY;
    case G_SPAWN_ERROR_NFILE:
      return ENFILE;
    case G_SPAWN_ERROR_MFILE:
      return EMFILE;
    case G_SPAWN_ERROR_INVAL:
      return EINVAL;
    case G_SPAWN_ERROR_ISDIR:
      return EISDIR;
    case G_SPAWN_ERROR_LIBBAD:
      return ELIBBAD;
    default:
      return EIO;
  }
}

int dbus_error_number(int code) {
  switch (code) {
    case G_DBUS_ERROR_ACCESS_DENIED:
    case G_DBUS_ERROR_AUTH_FAILED:
      return EACCES;
    case G_DBUS_ERROR_NO_MEMORY:
      return ENOMEM;
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_TIMEOUT:
    case G_DBUS_ERROR_TIMED_OUT:
      return ETIMEDOUT;
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_FILE_NOT_FOUND:
      return ENOENT;
    case G_DBUS_ERROR_INVALID_ARGS:
      return EINVAL;
    case G_DBUS_ERROR_NOT_SUPPORTED:
      return EOPNOTSUPP;
    default:
      return EIO;
  }
}

DesktopError desktop_error(const GError* error) {
  int code = EIO;
  if (error->domain == G_IO_ERROR) code = io_error_number(error->code);
  if (error->domain == G_SPAWN_ERROR) code = spawn_error_number(error->code);
  if (error->domain == G_DBUS_ERROR) code = dbus_error_number(error->code);
  if (error->domain == G_FILE_ERROR)
    code = io_error_number(g_io_error_from_file_error(static_cast<GFileError>(error->code)));
  return {error->message ? error->message : "unknown error", code};
}

// Texts with a zero character would reach GIO cut short.
bool has_zero(const std::string& text) {
  return text.find('\0') != std::string::npos;
}

const DesktopError kInvalidArgument{"Invalid argument", EINVAL};

// Starts an asynchronous GIO request on a main context of this thread's own and iterates that
// context until the request has completed; answers the request's result.
ObjectPtr<GAsyncResult> wait_for(const std::function<void(GAsyncReadyCallback, gpointer)>& start) {
  struct Pending {
    GAsyncResult* result = nullptr;
  } pending;
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  start(
      [](GObject*, GAsyncResult* result, gpointer data) {
        static_cast<Pending*>(data)->result = G_ASYNC_RESULT(g_object_ref(result));
      },
      &pending);
  while (!pending.result) g_main_context_iteration(context, TRUE);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return ObjectPtr<GAsyncResult>(pending.result);
}

// The application a program name stands for: a desktop entry id, with or without ".desktop".
ObjectPtr<GAppInfo> find_program(const std::string& name) {
  std::string id = name;
  if (!id.ends_with(".desktop")) id += ".desktop";
  return ObjectPtr<GAppInfo>(G_APP_INFO(g_desktop_app_info_new(id.c_str())));
}

std::optional<DesktopError> launch(const std::string& uri,
                                   const std::optional<std::string>& program) {
  GError* raw = nullptr;
  if (program) {
    auto app = find_program(*program);
    if (!app) return DesktopError{"No application named " + *program, ENOENT};
    GList uris{const_cast<char*>(uri.c_str()), nullptr, nullptr};
    auto result = wait_for([&](GAsyncReadyCallback done, gpointer data) {
      g_app_info_launch_uris_async(app.get(), &uris, nullptr, nullptr, done, data);
    });
    g_app_info_launch_uris_finish(app.get(), result.get(), &raw);
  } else {
    auto result = wait_for([&](GAsyncReadyCallback done, gpointer data) {
      g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, done, data);
    });
    g_app_info_launch_default_for_uri_finish(result.get(), &raw);
  }
  ErrorPtr error(raw);
  if (error) return desktop_error(error.get());
  return std::nullopt;
}

// Whether a failed call means that no file manager took it: none owns the name (or could be
// started for it), none is reachable, or the one there does not speak the interface.
bool nobody_answered(const GError* error) {
  if (error->domain == G_IO_ERROR) {
    return error->code == G_IO_ERROR_TIMED_OUT || error->code == G_IO_ERROR_CLOSED ||
           error->code == G_IO_ERROR_NOT_FOUND;
  }
  if (error->domain != G_DBUS_ERROR) return false;
  switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_TIMEOUT:
    case G_DBUS_ERROR_TIMED_OUT:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_ACCESS_DENIED:
    case G_DBUS_ERROR_UNKNOWN_METHOD:
    case G_DBUS_ERROR_UNKNOWN_OBJECT:
    case G_DBUS_ERROR_UNKNOWN_INTERFACE:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
    case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
    case G_DBUS_ERROR_SPAWN_FILE_INVALID:
    case G_DBUS_ERROR_SPAWN_NO_MEMORY:
      return true;
    default:
      return false;
  }
}

// file:// URI of an absolute path, every byte outside the URI's unreserved set escaped.
std::optional<std::string> file_uri(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return std::nullopt;
  std::string out = uri;
  g_free(uri);
  return out;
}

}  // namespace

std::optional<DesktopError> GtkDesktop::open_uri(const std::string& uri,
                                                 const std::optional<std::string>& program) {
  if (has_zero(uri)) return kInvalidArgument;
  return launch(uri, program);
}

std::optional<DesktopError> GtkDesktop::open_path(const std::string& path,
                                                  const std::optional<std::string>& program) {
  if (has_zero(path)) return kInvalidArgument;
  auto uri = file_uri(path);
  if (!uri) return DesktopError{"The path is not absolute: " + path, EINVAL};
  return launch(*uri, program);
}

ShowItemsOutcome GtkDesktop::show_items(const std::string& /*folder*/,
                                        const std::vector<std::string>& items) {
  using Kind = ShowItemsOutcome::Kind;
  GError* raw = nullptr;
  ObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  ErrorPtr bus_error(raw);
  if (!bus) return {Kind::NoFileManager, bus_error ? bus_error->message : ""};

  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE_STRING_ARRAY);
  for (const auto& item : items) {
    auto uri = has_zero(item) ? std::nullopt : file_uri(item);
    if (!uri) {
      g_variant_builder_clear(&uris);
      return {Kind::Refused, "not an absolute path: " + item};
    }
    g_variant_builder_add(&uris, "s", uri->c_str());
  }
  // The second argument is a start-up notification id; the launcher has none to hand on.
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), kFileManagerName, kFileManagerPath, kFileManagerName, "ShowItems",
      g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw);
  ErrorPtr error(raw);
  if (reply) {
    g_variant_unref(reply);
    return {Kind::Shown, {}};
  }
  if (nobody_answered(error.get())) return {Kind::NoFileManager, error->message};
  return {Kind::Refused, error->message};
}

}  // namespace quillmar::platform::gtk
