/*
 * Runs PDF prints on the main thread one at a time. queue_pdf_print appends a QueuedPrint, and
 * start_next promotes the front only when none is under way. A print's completion clears
 * under_way, reports and starts the next. end_pdf_prints takes a view's prints out of both places
 * and fails them, and because report empties done, a late completion of an ended print does
 * nothing.
 */
#include "linux/print_queue.h"

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "linux/pdf_print.h"

namespace qw::linux_host {
namespace {

// One print asked for; `done` is emptied once it has been called.
struct QueuedPrint {
  QueuedPrint(WebKitWebView* page_view, FolderEntryPath output, std::function<void(Result<Unit>)> on_done)
      : view(WEBKIT_WEB_VIEW(g_object_ref(page_view))), target(std::move(output)), done(std::move(on_done)) {}
  QueuedPrint(const QueuedPrint&) = delete;
  QueuedPrint& operator=(const QueuedPrint&) = delete;
  ~QueuedPrint() { g_object_unref(view); }

  WebKitWebView* view;
  FolderEntryPath target;  // handed to the print when it starts
  std::function<void(Result<Unit>)> done;
};

// Shared by every function here; touched only on the main thread.
std::deque<std::shared_ptr<QueuedPrint>> waiting;
std::shared_ptr<QueuedPrint> under_way;

void report(QueuedPrint& print, Result<Unit> outcome) {
  // done is emptied before it is called, so a second report of the same print does nothing.
  if (auto done = std::exchange(print.done, nullptr)) done(std::move(outcome));
}

void start_next() {
  if (under_way || waiting.empty()) return;
  under_way = std::move(waiting.front());
  waiting.pop_front();
  // The target is moved out, so a started print no longer holds its folder. The lambda's
  // shared_ptr keeps the print alive after end_pdf_prints drops it.
  print_view_to_pdf(under_way->view, std::move(under_way->target), [print = under_way](Result<Unit> outcome) {
    // A print that was ended early has been reported already, and its successor runs.
    if (!print->done) return;
    under_way.reset();
    report(*print, std::move(outcome));
    start_next();
  });
}

}  // namespace

void queue_pdf_print(WebKitWebView* view, FolderEntryPath target, std::function<void(Result<Unit>)> done) {
  waiting.push_back(std::make_shared<QueuedPrint>(view, std::move(target), std::move(done)));
  start_next();
}

void end_pdf_prints(WebKitWebView* view, const std::string& text) {
  std::vector<std::shared_ptr<QueuedPrint>> ended;
  // Clearing under_way lets the start_next below begin the next print at once.
  if (under_way && under_way->view == view) ended.push_back(std::exchange(under_way, nullptr));
  std::erase_if(waiting, [&](const std::shared_ptr<QueuedPrint>& print) {
    if (print->view != view) return false;
    ended.push_back(print);
    return true;
  });
  // Reports are sent only after both lists are cleaned, so a callback that queues a print sees a
  // consistent queue.
  for (const auto& print : ended) report(*print, Result<Unit>::failure(text));
  start_next();
}

}  // namespace qw::linux_host
