#pragma once
// Printing the web view's page into a PDF file: A4 portrait, no margins, scale 100 %,
// no backgrounds, to the print-to-file printer and without a dialog.

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "core/host_error.h"
#include "posix/private_folder.h"

namespace qw::linux_host {

// Runs on the main thread. `done` is called once, on the main thread, when the print
// has finished or failed ("PrintToPdf: " and the reason). The print writes at
// `target.path` and holds `target.folder` until it has ended, even after `done`.
void print_view_to_pdf(WebKitWebView* view, FolderEntryPath target, std::function<void(Result<Unit>)> done);

}  // namespace qw::linux_host
