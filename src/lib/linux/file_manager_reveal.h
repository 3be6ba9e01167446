#pragma once
// Showing a saved file selected in the desktop's file manager.

#include <string>

#include "core/host_error.h"

namespace qw::linux_host {

// Asks the file manager (org.freedesktop.FileManager1) to show `path` selected; when no
// file manager answers, opens the folder that holds it with the desktop's default
// handler (xdg-open) and waits for that to end. Fails with "File does not exist: " +
// path when the path's information cannot be read, or with the launcher's error text.
Result<Unit> open_output_directory(const std::string& path);

}  // namespace qw::linux_host
