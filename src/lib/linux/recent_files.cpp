#include "linux/recent_files.h"

#include <gtk/gtk.h>

namespace qw::linux_host {
namespace {

// In place of GTK's handler, which writes the list to disk whenever it has changed.
// The only other write is the one gtk_main makes when it returns, which it never does
// here: the process ends from inside the loop (linux/process_exit.h).
void keep_in_memory(GtkRecentManager*) {}

}  // namespace

void leave_recent_files_alone() {
  // Held for the life of the process, so the class and its handler stay as set here.
  auto* manager_class = static_cast<GtkRecentManagerClass*>(g_type_class_ref(GTK_TYPE_RECENT_MANAGER));
  manager_class->changed = keep_in_memory;
}

}  // namespace qw::linux_host
