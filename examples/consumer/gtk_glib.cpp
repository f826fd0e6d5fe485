// A program with real windows that calls GTK and GLib itself besides PlumeChart's GTK backend:
// linking PlumeChart::gtk (or `pkg-config --libs plumechart-gtk`) brings GTK and GLib along.
// Prints the versions it was built and run with and whether a display could be opened.
#include <glib.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/ui/gtk/GtkBackend.h"

int main(int argc, char** argv) {
  gchar* versions = g_strdup_printf("GLib %u.%u, GTK %u.%u", glib_major_version, glib_minor_version,
                                    gtk_get_major_version(), gtk_get_minor_version());
  std::string problem;
  std::unique_ptr<TGtkBackend> backend = TGtkBackend::Open(argc, argv, problem);
  std::printf("%s; display: %s\n", versions, backend ? "open" : problem.c_str());
  g_free(versions);
  return 0;
}
