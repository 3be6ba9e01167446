#include "linux/page_recovery.h"

#include <webkit2/webkit2.h>

#include "linux/bridge.h"
#include "linux/file_dialogs.h"
#include "linux/pdf_export_command.h"
#include "linux/print_queue.h"

namespace qw::linux_host {
namespace {

struct WatchedPage {
  HostWindow* window;
  std::string uri;
};

// The page's exports end here: those still waiting to print fail, and the file of one
// that was cut short by the page's end (WebKit then reports its print as finished) goes.
// A dialog the page had opened closes: a choice made in it could reach no one.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
  const auto* page = static_cast<const WatchedPage*>(data);
  end_pdf_prints(view, page_process_ended_text);
  remove_unfinished_export_files(*page->window);
  reject_outstanding_calls(view, page_process_ended_text);
  close_open_dialogs();
  webkit_web_view_load_uri(view, (page->uri + interrupted_page_mark).c_str());
}

}  // namespace

void recover_page_when_its_process_ends(HostWindow& window, std::string page_uri) {
  g_signal_connect_data(window.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                        new WatchedPage{&window, std::move(page_uri)},
                        [](gpointer data, GClosure*) { delete static_cast<WatchedPage*>(data); }, GConnectFlags{});
}

}  // namespace qw::linux_host
