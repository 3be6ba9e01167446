/*
 * Decides when a printed PDF is done. It polls the whole file for the end marker until a deadline
 * taken from the given WaitClock, then reads the file once more to check its header and size.
 * steady_wait_clock supplies the real clock and a sleeping pause.
 */
#include "core/printed_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string_view>
#include <thread>
#include <vector>

#include "core/canonical_path.h"
#include "core/file_descriptor.h"
#include "core/project_file_reading.h"

namespace qw {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view end_marker = "%%EOF";
constexpr std::string_view pdf_header = "%PDF-";

Result<Bytes> read_whole_file(const std::string& path) {
  if (holds_nul(path)) return Result<Bytes>::failure(std::string(nul_in_path_text));
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return Result<Bytes>::failure(last_os_error_text());
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Result<Bytes>::failure(last_os_error_text());
  // The fstat size only sizes the buffer. read_to_end still reads to the end, so a file that is
  // still being extended is read in full.
  return read_to_end(fd, static_cast<std::uint64_t>(info.st_size));
}

std::string_view as_text(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A read that fails, or sees a file the printer is still writing, is only one attempt.
bool holds_end_marker(const std::string& path) {
  auto contents = read_whole_file(path);
  return contents.ok() && as_text(contents.value()).find(end_marker) != std::string_view::npos;
}

}  // namespace

WaitClock steady_wait_clock() {
  return {[] { return std::chrono::steady_clock::now(); },
          [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }};
}

Result<Unit> wait_for_pdf_file(const std::string& path, const WaitClock& clock) {
  const auto deadline = clock.now() + pdf_wait_limit;
  // At least one attempt is made before the deadline is checked, and each failed attempt sleeps
  // pdf_poll_interval before the next.
  while (!holds_end_marker(path)) {
    if (clock.now() >= deadline) return Result<Unit>::failure(pdf_timed_out_text);
    clock.sleep(pdf_poll_interval);
  }
  // The file is read again instead of reusing the poll's contents, and a failure of this read
  // returns its own error text.
  auto contents = read_whole_file(path);
  if (!contents.ok()) return Result<Unit>::failure(contents.error());
  const std::string_view text = as_text(contents.value());
  if (!text.starts_with(pdf_header)) return Result<Unit>::failure(pdf_not_written_text);
  if (text.size() > pdf_size_limit) {
    return Result<Unit>::failure(pdf_too_large_text + std::to_string(text.size()) + " bytes");
  }
  return Unit{};
}

}  // namespace qw
