#include "posix/printed_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <thread>
#include <vector>

#include "posix/canonical_path.h"
#include "posix/file_descriptor.h"
#include "posix/project_file_reading.h"

namespace qw {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view end_marker = "%%EOF";
constexpr std::string_view pdf_header = "%PDF-";

// One look at the printed file: its size, and its bytes as far as they are read: all of
// them within the size limit, only the header's worth beyond it, as such a file can
// only be refused.
struct PrintedFile {
  std::uint64_t size = 0;
  Bytes bytes;
};

Result<PrintedFile> look_at(int directory, const std::string& name, const std::string& shown) {
  if (holds_nul(name)) return Result<PrintedFile>::failure(std::string(nul_in_path_text));
  // Never through a link; a FIFO or a device opens without waiting for anyone, and is
  // then refused for what it is, unread.
  FileDescriptor fd(::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return Result<PrintedFile>::failure(last_os_error_text());
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Result<PrintedFile>::failure(last_os_error_text());
  if (!S_ISREG(info.st_mode)) return Result<PrintedFile>::failure(not_regular_file_text + shown);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // Beyond the limit only the header is read; within it, one byte past the limit at
  // most, however the file grows meanwhile.
  auto bytes = size > pdf_size_limit ? read_to_end(fd, pdf_header.size(), pdf_header.size())
                                     : read_to_end(fd, size, pdf_size_limit);
  if (!bytes.ok()) return Result<PrintedFile>::failure(bytes.error());
  const std::uint64_t length = std::max<std::uint64_t>(size, bytes.value().size());
  return PrintedFile{length, std::move(bytes.value())};
}

std::string_view as_text(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A look that fails, or sees a file the printer is still writing, is only one attempt.
// A file beyond the size limit can only be refused, so the wait ends there too.
bool looks_finished(const Result<PrintedFile>& file) {
  if (!file.ok()) return false;
  return file.value().size > pdf_size_limit || as_text(file.value().bytes).find(end_marker) != std::string_view::npos;
}

}  // namespace

WaitClock steady_wait_clock() {
  return {[] { return std::chrono::steady_clock::now(); },
          [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }};
}

Result<Unit> wait_for_pdf_file(const std::string& path, const WaitClock& clock) {
  return wait_for_pdf_file(AT_FDCWD, path, path, clock);
}

Result<Unit> wait_for_pdf_file(int directory, const std::string& name, const std::string& shown,
                               const WaitClock& clock) {
  const auto deadline = clock.now() + pdf_wait_limit;
  // The look that finds the file finished is the one checked.
  auto file = look_at(directory, name, shown);
  while (!looks_finished(file)) {
    if (clock.now() >= deadline) return Result<Unit>::failure(pdf_timed_out_text);
    clock.sleep(pdf_poll_interval);
    file = look_at(directory, name, shown);
  }
  if (!as_text(file.value().bytes).starts_with(pdf_header)) return Result<Unit>::failure(pdf_not_written_text);
  if (file.value().size > pdf_size_limit) {
    return Result<Unit>::failure(pdf_too_large_text + std::to_string(file.value().size) + " bytes");
  }
  return Unit{};
}

}  // namespace qw
