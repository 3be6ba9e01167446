#include "linux/process_exit.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "linux/pdf_export_command.h"

namespace qw::linux_host {
namespace {

// The kernel keeps a thread that waits on a request a FUSE file system has taken until
// the file system answers, and with it the process and its connection to the display:
// the windows must leave the screen before _Exit, not when the process is gone.
void take_windows_off_screen() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) gtk_widget_hide(GTK_WIDGET(item->data));
  g_list_free(windows);
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

gboolean on_termination_signal(gpointer) { exit_after_window_closed(); }

// Longer than the removal needs anywhere that answers (it waits a second at most for
// folders being made); a share that has stopped answering does not keep the process.
constexpr std::chrono::seconds longest_removal_at_exit{3};

// Removes the private folders of unfinished outputs from a thread of its own, waiting
// for it a bounded time: a folder may sit on a share that has stopped answering.
void remove_unfinished_exports_for_a_while() {
  auto removed = std::make_shared<std::promise<void>>();
  auto done = removed->get_future();
  try {
    std::thread([removed] {
      remove_unfinished_export_files();
      removed->set_value();
    }).detach();
  } catch (const std::system_error&) {
    remove_unfinished_export_files();
    return;
  }
  done.wait_for(longest_removal_at_exit);
}

}  // namespace

void close_on_termination_signals() {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_termination_signal, nullptr);
}

void exit_after_window_closed() {
  take_windows_off_screen();
  remove_unfinished_exports_for_a_while();
  std::fflush(nullptr);
  // Not exit(): the destructors it would run race the export threads still at work.
  std::_Exit(0);
}

}  // namespace qw::linux_host
