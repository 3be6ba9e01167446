#pragma once
// After the printer reports success: wait until the file at the output path is a
// finished PDF, then check its header and size. Blocks its thread for up to a minute,
// so it never runs on the main thread. The file is never opened through a link, never
// waited on (a FIFO, a device), and never read beyond the size limit.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "core/host_error.h"

namespace qw {

inline constexpr std::chrono::milliseconds pdf_poll_interval{100};
inline constexpr std::chrono::seconds pdf_wait_limit{60};
inline constexpr std::uint64_t pdf_size_limit = 104'857'600;

inline constexpr const char* pdf_timed_out_text = "PDF export timed out";
inline constexpr const char* pdf_not_written_text = "PDF file was not written correctly";
inline constexpr const char* pdf_too_large_text = "PDF output is unexpectedly large: ";

// The monotonic clock and the sleep the wait uses; tests hand in their own.
struct WaitClock {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::milliseconds)> sleep;
};

WaitClock steady_wait_clock();

Result<Unit> wait_for_pdf_file(const std::string& path, const WaitClock& clock = steady_wait_clock());

// The same for the file `name` in `directory` (a descriptor, or AT_FDCWD); failure texts
// name the file as `shown`.
Result<Unit> wait_for_pdf_file(int directory, const std::string& name, const std::string& shown,
                               const WaitClock& clock = steady_wait_clock());

}  // namespace qw
