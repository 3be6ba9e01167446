#pragma once
// save_pdf_in_directory without the platform: the name test, the directory, a private
// folder beside the target, printing into a private folder of a local directory, the
// check of the printed file, its copy into the folder beside the target and the rename
// over the target. The printer writes its file from the main thread, so it writes where
// no share can stall it; only this thread meets the target's file system. An earlier
// document survives every failure, and both folders go on every outcome.

#include <functional>
#include <string>

#include "core/host_error.h"
#include "posix/printed_file_check.h"
#include "posix/private_folder.h"

namespace qw {

// Prints the page into the file at `target.path` and blocks until the printer has
// reported; a print that goes on after that keeps `target.folder`.
using PdfPrinter = std::function<Result<Unit>(FolderEntryPath target)>;

// Where prints are written first: the first of this user's runtime directory
// ($XDG_RUNTIME_DIR, a local tmpfs) and the temporary directory ($TMPDIR) that is a
// folder this process may write in, else /tmp.
std::string local_print_directory();

// Replies the joined path, as received: neither canonical nor absolute. `owner` tags
// the export's private folders for remove_private_folders_of.
Result<std::string> export_pdf_in_directory(const std::string& directory, const std::string& file_name,
                                            const PdfPrinter& print, const WaitClock& clock = steady_wait_clock(),
                                            const void* owner = nullptr,
                                            const std::string& print_directory = local_print_directory());

}  // namespace qw
