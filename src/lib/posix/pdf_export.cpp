/*
 * Exports a printed PDF in a fixed order. It checks the name, the directory and that the target is
 * replaceable, then makes a folder beside the target and a scratch folder in the local print
 * directory. The printer writes into the scratch folder, and the finished file is waited for
 * there. The file is then copied beside the target and renamed over it. Each step returns early on
 * failure, before the rename touches the target.
 */
#include "posix/pdf_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "posix/file_replacement.h"
#include "core/output_files.h"
#include "core/text_replacement.h"

namespace qw {

namespace {

// Copies the checked document of `from` into `to` under the same name.
Result<Unit> copy_document(const PrivateFolder& from, const PrivateFolder& to) {
  FileDescriptor source(::openat(from.descriptor(), from.document_name().c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!source.valid()) return Result<Unit>::failure(last_os_error_text());
  auto created = to.create_document();
  if (!created.ok()) return Result<Unit>::failure(created.error());
  FileDescriptor copy = std::move(created.value());
  // Copies in 1 MiB turns (1 << 20 bytes), each read written out whole before the next read.
  std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t count = ::read(source.get(), buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Result<Unit>::failure(last_os_error_text());
    if (count == 0) break;
    // The check saw a file within the limit; one that grows past it since is no print.
    total += static_cast<std::uint64_t>(count);
    if (total > pdf_size_limit) return Result<Unit>::failure(pdf_not_written_text);
    auto written = write_all(copy.get(), std::span(buffer.data(), static_cast<std::size_t>(count)));
    if (!written.ok()) return written;
  }
  // The result of close is checked, so a failing final flush fails the copy rather than passing
  // silently.
  if (::close(copy.release()) != 0) return Result<Unit>::failure(last_os_error_text());
  return Unit{};
}

}  // namespace

std::string local_print_directory() {
  // The first variable that names an absolute path to an existing directory this process may write
  // in and enter wins. For example, with XDG_RUNTIME_DIR unset and TMPDIR=/var/tmp, the result is
  // /var/tmp; a relative TMPDIR is skipped.
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    struct stat info {};
    if (value && value[0] == '/' && ::stat(value, &info) == 0 && S_ISDIR(info.st_mode) &&
        ::access(value, W_OK | X_OK) == 0) {
      return value;
    }
  }
  return "/tmp";
}

Result<std::string> export_pdf_in_directory(const std::string& directory, const std::string& file_name,
                                            const PdfPrinter& print, const WaitClock& clock, const void* owner,
                                            const std::string& print_directory) {
  auto target = prepare_output_in_directory(directory, file_name);
  if (!target.ok()) return target;
  const std::string joined = target.value();
  // Checked before any folder is made, so a refused target leaves nothing to clean up.
  auto replaceable = check_replaceable(joined);
  if (!replaceable.ok()) return Result<std::string>::failure(replaceable.error());

  // The folder reached now is where the document goes, whatever takes its name later.
  auto folder = PrivateFolder::create_beside(joined, owner);
  if (!folder.ok()) return Result<std::string>::failure(folder.error());
  // The scratch folder is made beside a path in the print directory named after the target
  // folder's document.
  auto scratch = PrivateFolder::create_beside(join_output_path(print_directory, folder.value().document_name()), owner);
  if (!scratch.ok()) return Result<std::string>::failure(scratch.error());
  auto printed = scratch.value().held_document_path();
  if (!printed.ok()) return Result<std::string>::failure(printed.error());
  // The printer's texts name the file it was given, a path through /proc: the page is
  // told of the document instead.
  const std::string printed_path = printed.value().path;
  auto outcome = print(std::move(printed.value()));
  if (!outcome.ok()) return Result<std::string>::failure(replace_all(outcome.error(), printed_path, joined));
  // Waits through the scratch folder's own descriptor and document name, with the target path
  // shown in its failure texts.
  auto finished =
      wait_for_pdf_file(scratch.value().descriptor(), scratch.value().document_name(), joined, clock);
  if (!finished.ok()) return Result<std::string>::failure(finished.error());
  auto copied = copy_document(scratch.value(), folder.value());
  if (!copied.ok()) return Result<std::string>::failure(copied.error());
  auto replaced = replace_file(folder.value(), joined);
  if (!replaced.ok()) return Result<std::string>::failure(replaced.error());
  return joined;
}

}  // namespace qw
