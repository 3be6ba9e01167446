#pragma once
// save_pdf_in_directory without the platform: the name test, the directory, printing
// into a temporary file beside the target, the check of the printed file, and the
// rename over the target. An earlier document survives every failure.

#include <functional>
#include <string>

#include "core/host_error.h"
#include "core/printed_file_check.h"

namespace qw {

// Prints the page into the file at `path` and blocks until the printer has reported.
using PdfPrinter = std::function<Result<Unit>(const std::string& path)>;

// Replies the joined path, as received: neither canonical nor absolute.
Result<std::string> export_pdf_in_directory(const std::string& directory, const std::string& file_name,
                                            const PdfPrinter& print, const WaitClock& clock = steady_wait_clock());

}  // namespace qw
