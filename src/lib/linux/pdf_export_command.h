#pragma once
// The body of save_pdf_in_directory: it runs on a thread of its own, does the file
// work there and hands only the printing to the main thread.

#include <string>

#include "core/host_error.h"
#include "posix/private_folder.h"
#include "linux/host_window.h"

namespace qw::linux_host {

inline constexpr const char* print_request_dropped_text = "receiving on a closed channel";

// Posts the print of `window`'s page into `target` to the main thread and waits for its
// outcome. Never call it on the main thread: it would wait for itself.
Result<Unit> request_pdf_print(HostWindow& window, FolderEntryPath target);

Result<std::string> save_pdf_in_directory(HostWindow& window, std::string directory, std::string file_name);

// Removes the private folders that the exports under way print into: those of
// `window`, whose page has gone and will not see them, or, for a process that ends
// right after, every output's folder, keeping any other from being made. Such an
// export can then only fail.
void remove_unfinished_export_files(const HostWindow& window);
void remove_unfinished_export_files();

}  // namespace qw::linux_host
