#pragma once
// The folder picker and the save dialog. Each runs a main loop of its own until the
// dialog closes; the dialog has no owner window and grabs no input, so the main window
// stays usable meanwhile.

#include <optional>
#include <string>

#include "core/host_error.h"

namespace qw::linux_host {

// The chosen folder's path, or nothing when the user cancels. Never fails: whatever
// goes wrong with a dialog counts as nothing chosen.
Result<std::optional<std::string>> pick_project_directory();

// The chosen path for a Word document, or nothing when the user cancels. Opens in
// `default_dir` when that is given, not blank and a folder. Never fails.
Result<std::optional<std::string>> pick_save_path(const std::string& default_name,
                                                  const std::optional<std::string>& default_dir);

// Closes every dialog still open, as if cancelled: each of their calls answers that
// nothing was chosen. For a page that has gone, whose calls are answered already.
void close_open_dialogs();

}  // namespace qw::linux_host
