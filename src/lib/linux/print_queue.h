#pragma once
// The page's prints run one after another: the web process does not survive a second
// print of its page while one is under way, so prints asked for meanwhile wait their
// turn. Main thread only.

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "core/host_error.h"
#include "posix/private_folder.h"

namespace qw::linux_host {

// Prints as print_view_to_pdf does, once every print queued before has ended.
void queue_pdf_print(WebKitWebView* view, FolderEntryPath target, std::function<void(Result<Unit>)> done);

// Ends every print of `view`, waiting or under way, with the failure `text` at once:
// its page has gone, and a print under way would never report.
void end_pdf_prints(WebKitWebView* view, const std::string& text);

}  // namespace qw::linux_host
