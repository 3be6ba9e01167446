#include "linux/pdf_export_command.h"

#include <future>
#include <memory>

#include "core/pdf_export.h"
#include "linux/main_thread.h"
#include "linux/print_queue.h"

namespace qw::linux_host {

Result<Unit> request_pdf_print(HostWindow& window, const std::string& path) {
  // The promise lives in the posted work and then in the print's completion; when
  // either is dropped unrun, the wait ends with the closed-channel text.
  auto outcome = std::make_shared<std::promise<Result<Unit>>>();
  auto arrived = outcome->get_future();
  run_on_main_thread([view = window.view, path, outcome]() mutable {
    queue_pdf_print(view, path, [outcome = std::move(outcome)](Result<Unit> result) {
      outcome->set_value(std::move(result));
    });
  });
  outcome.reset();
  try {
    return arrived.get();
  } catch (const std::future_error&) {
    return Result<Unit>::failure(print_request_dropped_text);
  }
}

Result<std::string> save_pdf_in_directory(HostWindow& window, std::string directory, std::string file_name) {
  return export_pdf_in_directory(directory, file_name,
                                 [&window](const std::string& path) { return request_pdf_print(window, path); });
}

}  // namespace qw::linux_host
