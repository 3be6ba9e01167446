/*
 * Feeds the PNG bytes through a GdkPixbuf loader and sets the decoded image as the window icon
 * only when both writing and closing succeed; on any failure it prints a warning and sets nothing.
 */
#include "linux/window_icon.h"

#include <cstdio>

namespace qw::linux_host {

void set_window_icon(GtkWindow* window, std::span<const std::uint8_t> png) {
  if (png.empty()) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  if (loader && gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) &&
      gdk_pixbuf_loader_close(loader, &error)) {
    gtk_window_set_icon(window, gdk_pixbuf_loader_get_pixbuf(loader));
  } else {
    std::fprintf(stderr, "warning: window icon could not be loaded: %s\n", error ? error->message : "no PNG loader");
    // On the failure path the loader is closed as well before its reference is dropped.
    if (loader) gdk_pixbuf_loader_close(loader, nullptr);
  }
  if (error) g_error_free(error);
  if (loader) g_object_unref(loader);
}

}  // namespace qw::linux_host
