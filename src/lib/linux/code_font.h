#pragma once
// The code lines of the print page must be drawn in a face no wider than the layout's
// character unit; on Linux one name of the print page's font list is not.

#include <webkit2/webkit2.h>

namespace qw::linux_host {

// Adds, to every page of `content`, the style sheet that draws 'Courier New' in the
// CJK monospace face.
void add_code_font_override(WebKitUserContentManager* content);

}  // namespace qw::linux_host
