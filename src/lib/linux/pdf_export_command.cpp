#include "linux/pdf_export_command.h"

#include <future>
#include <memory>

#include "posix/pdf_export.h"
#include "linux/main_thread.h"
#include "linux/print_queue.h"

namespace qw::linux_host {

Result<Unit> request_pdf_print(HostWindow& window, FolderEntryPath target) {
  // The promise lives in the posted work and then in the print's completion; when
  // either is dropped unrun, the wait ends with the closed-channel text.
  auto outcome = std::make_shared<std::promise<Result<Unit>>>();
  auto arrived = outcome->get_future();
  auto held = std::make_shared<FolderEntryPath>(std::move(target));
  run_on_main_thread([view = window.view, held, outcome]() mutable {
    queue_pdf_print(view, std::move(*held), [outcome = std::move(outcome)](Result<Unit> result) {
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
  return export_pdf_in_directory(
      directory, file_name, [&](FolderEntryPath target) { return request_pdf_print(window, std::move(target)); },
      steady_wait_clock(), &window);
}

void remove_unfinished_export_files(const HostWindow& window) { remove_private_folders_of(&window); }

void remove_unfinished_export_files() { remove_private_folders_for_exit(); }

}  // namespace qw::linux_host
