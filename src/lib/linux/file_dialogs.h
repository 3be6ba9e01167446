#pragma once
// The folder picker and the save dialog. Each runs a main loop of its own while the
// dialog is open; the dialog has no owner window and grabs no input, so the main window
// stays usable meanwhile. What a dialog needs to know of the file system (whether its
// start folder is a folder, whether a typed name is taken) is looked at on the
// file-command pool, never on the main thread: a share that stops answering holds only
// that dialog's call.

#include <functional>
#include <optional>
#include <string>

namespace qw::linux_host {

// Called once, on the main thread, with the chosen path or nothing. Never a failure:
// whatever goes wrong with a dialog counts as nothing chosen.
using DialogAnswer = std::function<void(std::optional<std::string>)>;

// Picks a project folder. Opens in the folder it last answered, while that is a folder,
// else in the home folder: where a typed path works, unlike the Recent view.
void pick_project_directory(DialogAnswer done);

// Picks the path for a Word document. Opens in `default_dir` when that is given, not
// blank and a folder, else where the folder picker would.
void pick_save_path(std::string default_name, std::optional<std::string> default_dir, DialogAnswer done);

// Closes every dialog still open, as if cancelled, and keeps the ones still waiting for
// their start folder from opening: each of their calls answers that nothing was chosen.
// For a page that has gone, whose calls are answered already.
void close_open_dialogs();

}  // namespace qw::linux_host
