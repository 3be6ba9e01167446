#include "linux/file_dialogs.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "core/dialog_settings.h"

namespace qw::linux_host {
namespace {

struct DialogRun {
  GtkFileChooserNative* chooser;
  GMainLoop* loop;
  int response;
};

// The dialogs whose loops run now, the innermost last. Main thread only.
std::vector<DialogRun*> open_dialogs;

void on_response(GtkNativeDialog*, int response, gpointer data) {
  auto* run = static_cast<DialogRun*>(data);
  run->response = response;
  g_main_loop_quit(run->loop);
}

// Shows the dialog and waits for its answer. gtk_native_dialog_run would make the
// dialog modal and so lock the main window; a plain nested loop does not.
int run_without_grab(GtkFileChooserNative* chooser) {
  DialogRun run = {chooser, g_main_loop_new(nullptr, FALSE), GTK_RESPONSE_NONE};
  const gulong handler = g_signal_connect(chooser, "response", G_CALLBACK(on_response), &run);
  open_dialogs.push_back(&run);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  g_main_loop_run(run.loop);
  std::erase(open_dialogs, &run);
  g_signal_handler_disconnect(chooser, handler);
  g_main_loop_unref(run.loop);
  return run.response;
}

// A question that a file chooser asks in a loop of its own (the save dialog's "replace
// the file?") is answered No, so that the chooser's own loop can end.
void answer_questions_of_choosers() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(w->data));
    if (GTK_IS_DIALOG(w->data) && owner && GTK_IS_FILE_CHOOSER_DIALOG(owner) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) {
      gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
    }
  }
  g_list_free(windows);
}

// The chosen local path, or nothing: no choice, a non-local item, or a name that is
// not UTF-8 (a replacement character would name some other file).
std::optional<std::string> chosen_path(GtkFileChooserNative* chooser, int response) {
  if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
  gchar* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
  if (!filename) return std::nullopt;
  std::optional<std::string> path;
  if (g_utf8_validate(filename, -1, nullptr)) path = filename;
  g_free(filename);
  return path;
}

GtkFileFilter* word_document_filter() {
  GtkFileFilter* filter = gtk_file_filter_new();
  const std::string name(dialogs::word_document.name);
  const std::string pattern = "*." + std::string(dialogs::word_document.extension);
  gtk_file_filter_set_name(filter, name.c_str());
  gtk_file_filter_add_pattern(filter, pattern.c_str());
  return filter;
}

// Opens the dialog in `folder` only when it is a folder; otherwise the dialog opens
// where GTK chooses, without an error message of its own.
void set_start_folder(GtkFileChooserNative* chooser, const std::string& folder) {
  GFile* file = g_file_new_for_path(folder.c_str());
  if (g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY) {
    gtk_file_chooser_set_current_folder_file(GTK_FILE_CHOOSER(chooser), file, nullptr);
  }
  g_object_unref(file);
}

}  // namespace

void close_open_dialogs() {
  answer_questions_of_choosers();
  for (DialogRun* run : open_dialogs) {
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(run->chooser));
    run->response = GTK_RESPONSE_DELETE_EVENT;
    g_main_loop_quit(run->loop);
  }
}

Result<std::optional<std::string>> pick_project_directory() {
  const std::string title(dialogs::project_directory_title);
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), FALSE);
  const int response = run_without_grab(chooser);
  std::optional<std::string> path = chosen_path(chooser, response);
  g_object_unref(chooser);
  return path;
}

Result<std::optional<std::string>> pick_save_path(const std::string& default_name,
                                                  const std::optional<std::string>& default_dir) {
  const std::string title(dialogs::save_document_title);
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), FALSE);
  GtkFileChooser* file_chooser = GTK_FILE_CHOOSER(chooser);
  // A save dialog asks before it replaces a file, as the desktop's save dialogs do.
  gtk_file_chooser_set_do_overwrite_confirmation(file_chooser, TRUE);
  gtk_file_chooser_add_filter(file_chooser, word_document_filter());
  if (const auto folder = dialogs::start_folder_for(default_dir)) {
    set_start_folder(chooser, *folder);
  }
  gtk_file_chooser_set_current_name(file_chooser, default_name.c_str());

  std::optional<std::string> answer;
  while (const auto path = chosen_path(chooser, run_without_grab(chooser))) {
    std::string full = dialogs::with_default_extension(*path, dialogs::word_document.extension);
    if (full == *path || !g_file_test(full.c_str(), G_FILE_TEST_EXISTS)) {
      answer = std::move(full);
      break;
    }
    // The name was typed without its extension and the full name is taken: the dialog
    // only asked about the short name, so show it again with the full one, where its
    // replace question covers the file that would be overwritten.
    gtk_file_chooser_set_filename(file_chooser, full.c_str());
  }
  g_object_unref(chooser);
  return answer;
}

}  // namespace qw::linux_host
