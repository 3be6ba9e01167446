#pragma once
// The folder picker and the save dialog. Each runs a main loop of its own until the
// dialog closes; the dialog has no owner window and grabs no input, so the main window
// stays usable meanwhile.

#include <optional>
#include <string>

namespace qw::gtk {

// The chosen folder's path, or nothing when the user cancels.
std::optional<std::string> pick_project_directory();

// The chosen path for a Word document, or nothing when the user cancels. Opens in
// `default_dir` when that is given, not blank and a folder.
std::optional<std::string> pick_save_path(const std::string& default_name,
                                          const std::optional<std::string>& default_dir);

}  // namespace qw::gtk
