#include "posix/pdf_export.h"

#include "posix/file_replacement.h"
#include "core/output_files.h"
#include "core/text_replacement.h"

namespace qw {

Result<std::string> export_pdf_in_directory(const std::string& directory, const std::string& file_name,
                                            const PdfPrinter& print, const WaitClock& clock, const void* owner) {
  auto target = prepare_output_in_directory(directory, file_name);
  if (!target.ok()) return target;
  const std::string joined = target.value();
  auto replaceable = check_replaceable(joined);
  if (!replaceable.ok()) return Result<std::string>::failure(replaceable.error());

  auto folder = PrivateFolder::create_beside(joined, owner);
  if (!folder.ok()) return Result<std::string>::failure(folder.error());
  auto printed = folder.value().held_document_path();
  if (!printed.ok()) return Result<std::string>::failure(printed.error());
  // The printer's texts name the file it was given, a path through /proc: the page is
  // told of the document instead.
  const std::string printed_path = printed.value().path;
  auto outcome = print(std::move(printed.value()));
  if (!outcome.ok()) return Result<std::string>::failure(replace_all(outcome.error(), printed_path, joined));
  auto finished = wait_for_pdf_file(folder.value().descriptor(), folder.value().document_name(), joined, clock);
  if (!finished.ok()) return Result<std::string>::failure(finished.error());
  auto replaced = replace_file(folder.value(), joined);
  if (!replaced.ok()) return Result<std::string>::failure(replaced.error());
  return joined;
}

}  // namespace qw
