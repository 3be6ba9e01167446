#pragma once
// Drives a file chooser from inside its own loop: waits until the dialog is on screen,
// records what it shows, then acts on it as a user would (keys and clicks via xdotool).

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace qwtest {

struct FilterSeen {
  std::string name;
  std::vector<std::string> patterns;
};

// What one shown dialog offered, read through its own API.
struct DialogSeen {
  std::string title;
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  std::vector<FilterSeen> filters;
  std::string current_name;
  std::string current_folder;
  bool confirms_overwrite = false;
  bool modal = false;
  bool has_owner = false;
  bool grabs_input = false;
};

using DialogAction = std::function<void(GtkWidget* dialog)>;

// Runs `pick` while answering each dialog it shows with the next of `actions`; returns
// what every dialog showed, in order. A dialog that does not appear, or more dialogs
// than actions, fail the test and are cancelled so that nothing hangs.
std::vector<DialogSeen> drive_dialogs(const std::function<void()>& pick,
                                      std::vector<DialogAction> actions);

// User actions.
void press_keys(GtkWidget* dialog, const std::vector<std::string>& keys);
void type_text(GtkWidget* dialog, const std::string& text);
void click(GtkWidget* widget);
GtkWidget* button_for(GtkWidget* dialog, int response);
// Lets the dialog handle what has been sent so far.
void settle(int milliseconds = 300);

}  // namespace qwtest
