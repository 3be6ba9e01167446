#pragma once
// The Content-Type each served asset carries; module scripts and style sheets are
// refused by the web view without the right one.

#include <string_view>

namespace qw {

// By file extension; "application/octet-stream" for an extension not in the table.
std::string_view mime_type_for_path(std::string_view path);

}  // namespace qw
