/*
 * Tests print_view_to_pdf and request_pdf_print against an offscreen window whose web view shows
 * two A4 pages with zero margin. The fixture builds the window and waits for the page load.
 * print() starts an export and spins the main loop until its callback delivers "ok" or the error
 * text. One test checks the written file's page size and a failing path's message; the other runs
 * request_pdf_print on a worker thread while the main thread keeps the loop turning.
 */
#include "linux/pdf_print.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "../core/test_tree.h"
#include "spin_main_loop.h"
#include "posix/printed_file_check.h"
#include "linux/host_window.h"
#include "linux/main_thread.h"
#include "linux/pdf_export_command.h"

namespace {

using qw::test::spin_until;

// A window with a web view showing two short pages.
class PdfPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    qw::linux_host::claim_main_thread();
    window_.window = GTK_WINDOW(gtk_offscreen_window_new());
    window_.view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window_.window), GTK_WIDGET(window_.view));
    gtk_widget_show_all(GTK_WIDGET(window_.window));
    bool loaded = false;
    // The handler writes through a pointer to the local loaded.
    g_signal_connect(window_.view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                       if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                     }),
                     &loaded);
    webkit_web_view_load_html(window_.view,
                              "<style>@page { size: A4; margin: 0; } p { break-after: page; }</style>"
                              "<p>first page</p><p>second page</p>",
                              nullptr);
    spin_until([&] { return loaded; });
    // Disconnected before SetUp returns, since later load events would otherwise write to a stack
    // slot that is no longer alive.
    g_signal_handlers_disconnect_matched(window_.view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &loaded);
  }
  void TearDown() override { gtk_widget_destroy(GTK_WIDGET(window_.window)); }

  std::string print(const std::string& path) {
    std::optional<std::string> outcome;
    qw::linux_host::print_view_to_pdf(window_.view, {path, {}}, [&](qw::Result<qw::Unit> result) {
      outcome = result.ok() ? "ok" : result.error();
    });
    spin_until([&] { return outcome.has_value(); });
    // If spin_until gave up before the callback ran, the result reads "<no outcome>".
    return outcome.value_or("<no outcome>");
  }

  qw::test::TempTree tree_;
  qw::HostWindow window_;
};

TEST_F(PdfPrint, PrintsAnA4FileOrNamesWhyNot) {
  EXPECT_EQ(print(tree_.path("out.pdf")), "ok");
  EXPECT_TRUE(qw::wait_for_pdf_file(tree_.path("out.pdf")).ok());
  const std::string pdf = tree_.read("out.pdf");
  // A4 is 210 x 297 mm, about 595.28 x 841.89 points, written in the file as 595 and 842.
  EXPECT_NE(pdf.find("/MediaBox [0 0 595 842]"), std::string::npos) << pdf.substr(0, 2000);

  // The missing directory makes the print fail. The error must carry text after its prefix, and
  // names() shows that no file was left behind.
  const std::string failed = print(tree_.path("missing/out.pdf"));
  EXPECT_EQ(failed.rfind("PrintToPdf: ", 0), 0u) << failed;
  EXPECT_GT(failed.size(), std::string("PrintToPdf: ").size()) << failed;
  EXPECT_EQ(tree_.names(), "out.pdf");
}

TEST_F(PdfPrint, WorkerWaitsWhileTheMainLoopRunsOn) {
  // The export's thread posts the print and waits; meanwhile the main loop must keep
  // handling the window's events, here a timer.
  std::atomic<bool> finished = false;
  std::string outcome;
  std::thread worker([&] {
    auto result = qw::linux_host::request_pdf_print(window_, {tree_.path("worker.pdf"), {}});
    // outcome is read only after join, which orders this write before that read.
    outcome = result.ok() ? "ok" : result.error();
    finished = true;
  });
  int ticks = 0;
  // A 5 ms timer on the main loop; any tick shows the loop ran while the worker waited.
  const guint timer = g_timeout_add(5, +[](gpointer count) -> gboolean {
    ++*static_cast<int*>(count);
    return G_SOURCE_CONTINUE;
  }, &ticks);
  // The main thread spins before joining, since the worker's print waits on this loop.
  spin_until([&] { return finished.load(); });
  g_source_remove(timer);
  worker.join();
  EXPECT_EQ(outcome, "ok");
  EXPECT_GT(ticks, 0);
  EXPECT_TRUE(qw::wait_for_pdf_file(tree_.path("worker.pdf")).ok());
}

}  // namespace
