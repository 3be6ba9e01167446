#pragma once
// save_pdf_in_directory without the platform: the name test, the directory, printing
// into a private folder beside the target, the check of the printed file, and the
// rename over the target. An earlier document survives every failure, and the folder
// goes on every outcome.

#include <functional>
#include <string>

#include "core/host_error.h"
#include "posix/printed_file_check.h"
#include "posix/private_folder.h"

namespace qw {

// Prints the page into the file at `target.path` and blocks until the printer has
// reported; a print that goes on after that keeps `target.folder`.
using PdfPrinter = std::function<Result<Unit>(FolderEntryPath target)>;

// Replies the joined path, as received: neither canonical nor absolute. `owner` tags
// the export's private folder for remove_private_folders_of.
Result<std::string> export_pdf_in_directory(const std::string& directory, const std::string& file_name,
                                            const PdfPrinter& print, const WaitClock& clock = steady_wait_clock(),
                                            const void* owner = nullptr);

}  // namespace qw
