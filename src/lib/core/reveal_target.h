#pragma once
// The checks and path forms behind showing a saved file in the file manager.

#include <string>
#include <string_view>

#include "core/host_error.h"

namespace qw::reveal {

// Succeeds when the path's information can be read, following links; otherwise the
// error is "File does not exist: " + path. A directory passes like a file.
Result<Unit> check_exists(const std::string& path);

// `path` made absolute against the current directory, otherwise left as it is.
Result<std::string> absolute_path(const std::string& path);

// The folder that holds the entry an absolute path names; "/" for "/" itself.
std::string containing_folder(std::string_view absolute);

}  // namespace qw::reveal
