#include "linux/pdf_export_command.h"

#include <unistd.h>

#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "core/pdf_export.h"
#include "linux/main_thread.h"
#include "linux/print_queue.h"

namespace qw::linux_host {
namespace {

// The files that exports under way print into, with their windows, so that an export
// abandoned by its page or by the process leaves none of them behind.
struct Unfinished {
  const HostWindow* window;
  std::string path;
};
std::mutex unfinished_lock;
std::list<Unfinished> unfinished_files;

// Records one export's file from the print on until the export has renamed or removed it.
class UnfinishedFile {
 public:
  UnfinishedFile(const HostWindow& window, std::string path) {
    const std::lock_guard hold(unfinished_lock);
    entry_ = unfinished_files.insert(unfinished_files.end(), {&window, std::move(path)});
  }
  UnfinishedFile(const UnfinishedFile&) = delete;
  UnfinishedFile& operator=(const UnfinishedFile&) = delete;
  ~UnfinishedFile() {
    const std::lock_guard hold(unfinished_lock);
    unfinished_files.erase(entry_);
  }

 private:
  std::list<Unfinished>::iterator entry_;
};

template <typename Chosen>
void remove_unfinished_files(Chosen chosen) {
  const std::lock_guard hold(unfinished_lock);
  for (const Unfinished& file : unfinished_files) {
    if (chosen(file)) ::unlink(file.path.c_str());
  }
}

}  // namespace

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
  std::optional<UnfinishedFile> unfinished;
  return export_pdf_in_directory(directory, file_name, [&](const std::string& path) {
    unfinished.emplace(window, path);
    return request_pdf_print(window, path);
  });
}

void remove_unfinished_export_files(const HostWindow& window) {
  remove_unfinished_files([&](const Unfinished& file) { return file.window == &window; });
}

void remove_unfinished_export_files() {
  remove_unfinished_files([](const Unfinished&) { return true; });
}

}  // namespace qw::linux_host
