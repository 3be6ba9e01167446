#pragma once
// The user's recently used files (recently-used.xbel) are not the application's to
// write: GTK's print-to-file records every file it prints there (a dead /proc path for
// each PDF), and its file chooser records what is chosen.

namespace qw::linux_host {

// From here on this process keeps GTK's list of recent files in memory only and never
// writes it back. (Switching recent files off in GTK's settings would not do: GTK then
// writes the list back empty at the next change, wiping what other programs recorded.)
// Called once, after GTK has started.
void leave_recent_files_alone();

}  // namespace qw::linux_host
