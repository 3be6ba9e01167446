#pragma once
// The application's window as commands see it: the GTK window and its web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace qw {

class HostWindow {
 public:
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
};

}  // namespace qw
