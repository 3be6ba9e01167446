/*
 * Prints a web view's page into a PDF file through GTK's print-to-file printer. print_view_to_pdf
 * turns the target path into a file URI and packs the view reference, folder descriptor, paths and
 * callback into a heap PrintJob. It then enumerates printers: take_file_printer records the
 * printer of the file backend, and printers_listed either fails the job or starts a WebKit print
 * operation with A4, zero-margin settings. The "failed" signal only stores a message, and
 * "finished" turns it into the outcome. finish frees the job, with its view reference and folder,
 * before calling done.
 */
#include "linux/pdf_print.h"

#include <gtk/gtkunixprint.h>

#include <cstring>
#include <memory>

#include "core/text_replacement.h"

namespace qw::linux_host {
namespace {

// Starts every failure that happens once a job exists; an unusable output path is reported with
// output_path_prefix instead.
constexpr const char* print_failure_prefix = "PrintToPdf: ";
constexpr const char* output_path_prefix = "output path: ";
constexpr const char* no_file_printer_text = "no print-to-file printer is available";
// The printer's own name is translated, so it is recognised by its backend.
constexpr const char* file_backend_type = "GtkPrintBackendFile";

// Owned through the raw pointer handed to GTK and WebKit callbacks, and freed only by finish.
struct PrintJob {
  WebKitWebView* view = nullptr;  // one reference, held until the job ends
  // Kept only so the descriptor stays open while the print writes at output_path.
  FileDescriptor folder;          // what the output path goes through
  std::string output_path;
  std::string output_uri;
  std::string printer_name;
  // Empty means success; only on_print_failed sets it.
  std::string failure;
  std::function<void(Result<Unit>)> done;

  ~PrintJob() {
    if (view) g_object_unref(view);
  }
};

// done is moved out before the delete so it survives the job, and it runs last, so it may start
// another print without touching this one.
void finish(PrintJob* job, Result<Unit> outcome) {
  auto done = std::move(job->done);
  delete job;
  done(std::move(outcome));
}

Result<std::string> output_uri_of(const std::string& path) {
  gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(absolute, nullptr, &error);
  g_free(absolute);
  if (!uri) {
    std::string text = std::string(output_path_prefix) + (error ? error->message : "not a file name");
    g_clear_error(&error);
    return Result<std::string>::failure(std::move(text));
  }
  std::string owned(uri);
  g_free(uri);
  return owned;
}

GtkPrintSettings* pdf_print_settings(const PrintJob& job) {
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, job.printer_name.c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, job.output_uri.c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_print_settings_set_scale(settings, 100.0);
  return settings;
}

GtkPageSetup* a4_page_setup() {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(setup, a4);
  gtk_paper_size_free(a4);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_POINTS);
  return setup;
}

// "failed" comes before "finished"; only "finished" ends the job.
void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  // The message quotes the URI given to the printer; swapping in the plain output path shows the
  // file as it was asked for.
  job->failure = error && error->message ? replace_all(error->message, job->output_uri, job->output_path) : "the print failed";
}

void on_print_finished(WebKitPrintOperation* operation, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  // No further signal may reach the job, which is freed below.
  g_signal_handlers_disconnect_by_data(operation, data);
  Result<Unit> outcome = job->failure.empty() ? Result<Unit>(Unit{})
                                               : Result<Unit>::failure(print_failure_prefix + job->failure);
  // Drops the one reference webkit_print_operation_new gave start_print.
  g_object_unref(operation);
  finish(job, std::move(outcome));
}

void start_print(PrintJob* job) {
  WebKitPrintOperation* operation = webkit_print_operation_new(job->view);
  GtkPrintSettings* settings = pdf_print_settings(*job);
  GtkPageSetup* setup = a4_page_setup();
  webkit_print_operation_set_print_settings(operation, settings);
  webkit_print_operation_set_page_setup(operation, setup);
  g_object_unref(settings);
  g_object_unref(setup);
  // This changes the view's own settings, so it also holds for anything printed from the view
  // later.
  webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(job->view), FALSE);
  g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), job);
  g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), job);
  webkit_print_operation_print(operation);
}

gboolean take_file_printer(GtkPrinter* printer, gpointer data) {
  GtkPrintBackend* backend = gtk_printer_get_backend(printer);
  // Returning TRUE stops the enumeration at the first printer of the file backend.
  if (!backend || std::strcmp(G_OBJECT_TYPE_NAME(backend), file_backend_type) != 0) return FALSE;
  static_cast<PrintJob*>(data)->printer_name = gtk_printer_get_name(printer);
  return TRUE;
}

// Called once the enumeration has stopped at the file printer or run out of printers.
void printers_listed(gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  if (job->printer_name.empty()) {
    finish(job, Result<Unit>::failure(std::string(print_failure_prefix) + no_file_printer_text));
    return;
  }
  start_print(job);
}

}  // namespace

void print_view_to_pdf(WebKitWebView* view, FolderEntryPath target, std::function<void(Result<Unit>)> done) {
  auto uri = output_uri_of(target.path);
  if (!uri.ok()) {
    // Reported at once, before any job exists, without the "PrintToPdf: " prefix.
    done(Result<Unit>::failure(uri.error()));
    return;
  }
  auto* job = new PrintJob;
  job->view = WEBKIT_WEB_VIEW(g_object_ref(view));
  job->folder = std::move(target.folder);
  job->output_uri = std::move(uri.value());
  job->output_path = std::move(target.path);
  job->done = std::move(done);
  // FALSE makes the enumeration asynchronous: printers_listed runs later, and the job belongs to
  // the callbacks from here on.
  gtk_enumerate_printers(take_file_printer, job, printers_listed, FALSE);
}

}  // namespace qw::linux_host
