#include "linux/file_dialogs.h"

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialog_settings.h"
#include "core/dispatcher.h"
#include "linux/main_thread.h"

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

// The dialogs' calls that have not answered yet belong to this generation; closing the
// open dialogs starts the next one. Main thread only.
unsigned dialog_generation = 0;

// The folder the picker last answered. Main thread only.
std::optional<std::string> last_project_folder;

// Runs `look` on the file-command pool under `key`, then `then` with its answer on the
// main thread; `fallback` stands in where no worker can take it.
template <typename T>
void look_off_main_thread(std::string key, std::function<T()> look, std::function<void(T)> then, T fallback) {
  auto refused = file_command_pool().submit(std::move(key), [look, then] {
    T seen = look();
    run_on_main_thread([then, seen = std::move(seen)] { then(seen); });
  });
  if (refused) then(std::move(fallback));
}

// The first of `candidates` that is a folder (links followed). Off the main thread.
std::optional<std::string> first_folder(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    if (g_file_test(candidate.c_str(), G_FILE_TEST_IS_DIR)) return candidate;
  }
  return std::nullopt;
}

// Where a dialog opens when it is not told: the folder last picked, else home.
std::vector<std::string> default_start_folders() {
  std::vector<std::string> folders;
  if (last_project_folder) folders.push_back(*last_project_folder);
  if (const char* home = g_get_home_dir()) folders.emplace_back(home);
  return folders;
}

// Looks for the first folder of `candidates` off the main thread and then runs `open`
// with it, unless the dialogs were closed meanwhile: then the answer is nothing.
void with_start_folder(std::vector<std::string> candidates, std::function<void(std::optional<std::string>)> open,
                       DialogAnswer done) {
  const unsigned generation = dialog_generation;
  std::string key = candidates.empty() ? std::string() : candidates.front();
  look_off_main_thread<std::optional<std::string>>(
      std::move(key), [candidates = std::move(candidates)] { return first_folder(candidates); },
      [generation, open = std::move(open), done = std::move(done)](std::optional<std::string> folder) {
        if (generation != dialog_generation) return done(std::nullopt);
        open(std::move(folder));
      },
      std::nullopt);
}

// A folder already known to be one: GTK opens it without looking at it first.
void set_start_folder(GtkFileChooserNative* chooser, const std::optional<std::string>& folder) {
  if (folder) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder->c_str());
}

GtkFileChooserNative* new_chooser(std::string_view title, GtkFileChooserAction action) {
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(std::string(title).c_str(), nullptr, action, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), FALSE);
  return chooser;
}

struct SaveDialog {
  SaveDialog(DialogAnswer answer, unsigned started)
      : chooser(new_chooser(dialogs::save_document_title, GTK_FILE_CHOOSER_ACTION_SAVE)),
        done(std::move(answer)),
        generation(started) {}
  SaveDialog(const SaveDialog&) = delete;
  SaveDialog& operator=(const SaveDialog&) = delete;
  ~SaveDialog() { g_object_unref(chooser); }

  GtkFileChooserNative* chooser;
  DialogAnswer done;
  unsigned generation;
};

void show_save_dialog(const std::shared_ptr<SaveDialog>& dialog) {
  const auto path = chosen_path(dialog->chooser, run_without_grab(dialog->chooser));
  if (!path) return dialog->done(std::nullopt);
  std::string full = dialogs::with_default_extension(*path, dialogs::word_document.extension);
  if (full == *path) return dialog->done(std::move(full));
  // The name was typed without its extension: the dialog only asked about the short
  // name. When the full name is taken, the dialog comes back with it, where its replace
  // question covers the file that would be overwritten.
  look_off_main_thread<bool>(
      full, [full] { return g_file_test(full.c_str(), G_FILE_TEST_EXISTS) != FALSE; },
      [dialog, full](bool taken) {
        if (dialog->generation != dialog_generation) return dialog->done(std::nullopt);
        if (!taken) return dialog->done(full);
        gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(dialog->chooser), full.c_str());
        show_save_dialog(dialog);
      },
      false);
}

}  // namespace

void close_open_dialogs() {
  ++dialog_generation;
  answer_questions_of_choosers();
  for (DialogRun* run : open_dialogs) {
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(run->chooser));
    run->response = GTK_RESPONSE_DELETE_EVENT;
    g_main_loop_quit(run->loop);
  }
}

void pick_project_directory(DialogAnswer done) {
  auto open = [done](std::optional<std::string> folder) {
    GtkFileChooserNative* chooser =
        new_chooser(dialogs::project_directory_title, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    set_start_folder(chooser, folder);
    std::optional<std::string> path = chosen_path(chooser, run_without_grab(chooser));
    g_object_unref(chooser);
    if (path) last_project_folder = path;
    done(std::move(path));
  };
  with_start_folder(default_start_folders(), std::move(open), done);
}

void pick_save_path(std::string default_name, std::optional<std::string> default_dir, DialogAnswer done) {
  std::vector<std::string> candidates = default_start_folders();
  if (const auto folder = dialogs::start_folder_for(default_dir)) candidates.insert(candidates.begin(), *folder);
  const unsigned generation = dialog_generation;
  auto open = [default_name = std::move(default_name), done, generation](std::optional<std::string> folder) {
    auto dialog = std::make_shared<SaveDialog>(done, generation);
    GtkFileChooser* file_chooser = GTK_FILE_CHOOSER(dialog->chooser);
    // A save dialog asks before it replaces a file, as the desktop's save dialogs do.
    gtk_file_chooser_set_do_overwrite_confirmation(file_chooser, TRUE);
    gtk_file_chooser_add_filter(file_chooser, word_document_filter());
    set_start_folder(dialog->chooser, folder);
    gtk_file_chooser_set_current_name(file_chooser, default_name.c_str());
    show_save_dialog(dialog);
  };
  with_start_folder(std::move(candidates), std::move(open), done);
}

}  // namespace qw::linux_host
