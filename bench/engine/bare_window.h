// What the bare programs share with each other and with the launcher: a web context with a
// persistent profile that trusts the test host's certificate, and the view in a full-screen
// window. Arguments: <url> [<trusted cert.pem> <host>].
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

inline WebKitWebContext* bare_context(int argc, char** argv, const char* profile_name) {
  gchar* profile = g_build_filename(g_get_user_data_dir(), profile_name, nullptr);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", profile, nullptr);
  g_free(profile);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  if (argc >= 4) {
    GTlsCertificate* cert = g_tls_certificate_new_from_file(argv[2], nullptr);
    if (cert) webkit_web_context_allow_tls_certificate_for_host(context, cert, argv[3]);
  }
  return context;
}

// Shows `view` loading `url` and runs until the window closes.
inline int show_bare(GtkWidget* view, const char* url) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Quillmar");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 720);
  gtk_window_fullscreen(GTK_WINDOW(window));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
