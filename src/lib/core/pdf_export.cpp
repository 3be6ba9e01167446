/*
 * Exports a PDF by printing into a temporary file beside the target, waiting until that file looks
 * complete, and then replacing the target with it.
 */
#include "core/pdf_export.h"

#include <unistd.h>

#include "core/file_replacement.h"
#include "core/output_files.h"

namespace qw {

namespace {

// Removes the temporary file, ignoring whether unlink succeeds, and passes on the original error.
Result<std::string> failure_removing(const std::string& temporary, std::string error) {
  ::unlink(temporary.c_str());
  return Result<std::string>::failure(std::move(error));
}

}  // namespace

Result<std::string> export_pdf_in_directory(const std::string& directory, const std::string& file_name,
                                            const PdfPrinter& print, const WaitClock& clock) {
  auto target = prepare_output_in_directory(directory, file_name);
  if (!target.ok()) return target;
  const std::string joined = target.value();
  auto replaceable = check_replaceable(joined);
  if (!replaceable.ok()) return Result<std::string>::failure(replaceable.error());

  auto temporary = create_temporary_beside(joined);
  if (!temporary.ok()) return Result<std::string>::failure(temporary.error());
  const std::string printed = temporary.value().path;
  ::close(temporary.value().fd);

  auto outcome = print(printed);
  if (!outcome.ok()) return failure_removing(printed, outcome.error());
  auto finished = wait_for_pdf_file(printed, clock);
  if (!finished.ok()) return failure_removing(printed, finished.error());
  auto replaced = replace_file(printed, joined);
  if (!replaced.ok()) return Result<std::string>::failure(replaced.error());
  return joined;
}

}  // namespace qw
