/*
 * Answers GTK file-chooser dialogs from a timer while the code under test waits on them in its own
 * loop. drive_dialogs installs poll_for_dialog every 50 ms, runs pick, then removes the timer and
 * detaches from the last chooser it watched. Each poll finds the mapped chooser and counts its
 * showings through the "map" signal. When a showing has not yet been recorded, the poll lets it
 * settle, records it with read_dialog and applies the next action. Actions send keys, text and
 * clicks to the dialog's X11 window through xdotool, and settle pumps pending main-loop events for
 * a fixed time.
 */
#include "dialog_driver.h"

#include <gtest/gtest.h>

// After gtest: the X11 headers' macros (None, Bool) break it.
#include <gdk/gdkx.h>

namespace qwtest {
namespace {

// Runs xdotool to completion, found through PATH. Failing to spawn it and a non-zero exit both
// become non-fatal failures, so the current action still finishes.
void run_xdotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "xdotool");
  std::vector<char*> argv;
  // argv points into the strings of the by-value `arguments`, which outlive the spawn call.
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  gint status = 0;
  GError* error = nullptr;
  const gboolean ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                    nullptr, nullptr, nullptr, &status, &error);
  if (!ran) {
    ADD_FAILURE() << "xdotool: " << error->message;
    g_error_free(error);
  } else {
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << "xdotool failed";
  }
}

// The widget must be realized so that it has a GdkWindow; xdotool takes the X window id as decimal
// text.
std::string xid_of(GtkWidget* dialog) {
  return std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(dialog)));
}

// Takes ownership of a g_malloc'd string and frees it; null becomes an empty string.
std::string take(gchar* text) {
  std::string s = text ? text : "";
  g_free(text);
  return s;
}

std::vector<FilterSeen> filters_of(GtkFileChooser* chooser) {
  std::vector<FilterSeen> seen;
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  for (GSList* f = filters; f; f = f->next) {
    // (sa(us)): the name, then each rule with its kind (0 = pattern) and text.
    GVariant* form = gtk_file_filter_to_gvariant(GTK_FILE_FILTER(f->data));
    const gchar* name = nullptr;
    GVariantIter* rules = nullptr;
    // "&s" borrows the strings from `form`, so they are copied into FilterSeen before `form` is
    // unreferenced.
    g_variant_get(form, "(&sa(us))", &name, &rules);
    FilterSeen filter{name, {}};
    guint32 kind = 0;
    const gchar* rule = nullptr;
    while (g_variant_iter_next(rules, "(u&s)", &kind, &rule)) {
      filter.patterns.push_back((kind == 0 ? "" : "mime:") + std::string(rule));
    }
    g_variant_iter_free(rules);
    g_variant_unref(form);
    seen.push_back(filter);
  }
  g_slist_free(filters);
  return seen;
}

// current_name is read only for save dialogs. grabs_input is true if any GTK grab is active,
// whoever holds it.
DialogSeen read_dialog(GtkWidget* dialog) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  DialogSeen seen;
  seen.title = gtk_window_get_title(GTK_WINDOW(dialog));
  seen.action = gtk_file_chooser_get_action(chooser);
  seen.filters = filters_of(chooser);
  if (seen.action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    seen.current_name = take(gtk_file_chooser_get_current_name(chooser));
  }
  seen.current_folder = take(gtk_file_chooser_get_current_folder(chooser));
  seen.confirms_overwrite = gtk_file_chooser_get_do_overwrite_confirmation(chooser);
  seen.modal = gtk_window_get_modal(GTK_WINDOW(dialog));
  seen.has_owner = gtk_window_get_transient_for(GTK_WINDOW(dialog)) != nullptr;
  seen.grabs_input = gtk_grab_get_current() != nullptr;
  return seen;
}

// If several choosers are mapped, the last one in the toplevel list is returned.
GtkWidget* shown_file_chooser() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    auto* widget = GTK_WIDGET(w->data);
    if (GTK_IS_FILE_CHOOSER_DIALOG(widget) && gtk_widget_get_mapped(widget)) found = widget;
  }
  g_list_free(windows);
  return found;
}

// Shared between drive_dialogs and each poll. seen.size() counts the showings already answered, so
// showings > seen.size() means a showing still waits.
struct Drive {
  std::vector<DialogAction> actions;
  std::vector<DialogSeen> seen;
  GtkWidget* watched = nullptr;  // the chooser whose showings are counted
  int showings = 0;
  int idle_ticks = 0;
};

constexpr int poll_ms = 50;
// 20000 / 50 = 400 polls, about 20 seconds without a new showing before giving up.
constexpr int give_up_ticks = 20000 / poll_ms;

void count_showing(GtkWidget*, gpointer data) { ++static_cast<Drive*>(data)->showings; }

// Closes every dialog still on screen, so that the call under test returns.
void cancel_all_dialogs() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (GTK_IS_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) {
      gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
    }
  }
  g_list_free(windows);
}

// A chooser may be hidden and shown again between two polls, so showings are counted
// from its "map" signal rather than read from its state.
gboolean poll_for_dialog(gpointer data) {
  auto* drive = static_cast<Drive*>(data);
  GtkWidget* dialog = shown_file_chooser();
  // On a new chooser, the handler and weak pointer on the old one are dropped so it can no longer
  // bump the count. showings starts at 1 because the chooser is already mapped when found.
  if (dialog && dialog != drive->watched) {
    if (drive->watched) {
      g_signal_handlers_disconnect_by_data(drive->watched, drive);
      g_object_remove_weak_pointer(G_OBJECT(drive->watched),
                                   reinterpret_cast<gpointer*>(&drive->watched));
    }
    drive->watched = dialog;
    // The chooser goes with its native dialog at the end of the call.
    g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&drive->watched));
    drive->showings = 1;
    g_signal_connect(dialog, "map", G_CALLBACK(count_showing), drive);
  }
  // Example: after the first answer seen.size() is 1; if the chooser is shown again, "map" raises
  // showings to 2, and 2 > 1 lets that showing through.
  if (!dialog || drive->showings <= static_cast<int>(drive->seen.size())) {
    if (++drive->idle_ticks > give_up_ticks) {
      ADD_FAILURE() << "no dialog was answered after " << drive->seen.size() << " dialogs";
      // The tick count is reset, so a further 400 polls pass before the next cancel.
      drive->idle_ticks = 0;
      cancel_all_dialogs();
    }
    return G_SOURCE_CONTINUE;
  }
  drive->idle_ticks = 0;
  settle(200);  // let the chooser finish loading its folder and focus its entry
  drive->seen.push_back(read_dialog(dialog));
  // The extra showing is still recorded, so the returned list shows it, and it is cancelled so
  // that pick returns.
  if (drive->seen.size() > drive->actions.size()) {
    ADD_FAILURE() << "unexpected dialog " << drive->seen.size();
    cancel_all_dialogs();
    return G_SOURCE_CONTINUE;
  }
  // Showing n gets actions[n-1].
  drive->actions[drive->seen.size() - 1](dialog);
  return G_SOURCE_CONTINUE;
}

}  // namespace

std::vector<DialogSeen> drive_dialogs(const std::function<void()>& pick,
                                      std::vector<DialogAction> actions) {
  // drive lives on this frame, so the timer and the weak pointer into drive.watched are removed
  // before returning.
  Drive drive{std::move(actions), {}, nullptr, 0, 0};
  const guint source = g_timeout_add(poll_ms, poll_for_dialog, &drive);
  // Polls run only while something inside pick iterates the default main context.
  pick();
  g_source_remove(source);
  if (drive.watched) {
    g_signal_handlers_disconnect_by_data(drive.watched, &drive);
    g_object_remove_weak_pointer(G_OBJECT(drive.watched),
                                 reinterpret_cast<gpointer*>(&drive.watched));
  }
  return drive.seen;
}

void press_keys(GtkWidget* dialog, const std::vector<std::string>& keys) {
  // --sync waits until the window has focus; --clearmodifiers keeps held modifiers from altering
  // the keys.
  std::vector<std::string> arguments = {
      "windowfocus", "--sync", xid_of(dialog), "key", "--clearmodifiers", "--delay", "50"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  run_xdotool(arguments);
  settle();
}

void type_text(GtkWidget* dialog, const std::string& text) {
  run_xdotool({"windowfocus", "--sync", xid_of(dialog), "type", "--delay", "30", text});
  settle();
}

// Example: window origin (100, 200), no own window, allocation x 10, y 20, width 80, height 30
// gives a click at (150, 235).
void click(GtkWidget* widget) {
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  gint x = 0;
  gint y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
  // Widgets without their own window are placed relative to their toplevel's window.
  if (!gtk_widget_get_has_window(widget)) {
    x += area.x;
    y += area.y;
  }
  // No --sync: it waits many seconds when the pointer is already there. The server
  // handles the move before the click all the same.
  run_xdotool({"mousemove", std::to_string(x + area.width / 2), std::to_string(y + area.height / 2),
               "click", "1"});
  settle();
}

GtkWidget* button_for(GtkWidget* dialog, int response) {
  return gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
}

// Drains every pending event without blocking, then sleeps 10 ms, until the time is up; with the
// default of 300 that is about 30 rounds.
void settle(int milliseconds) {
  const gint64 until = g_get_monotonic_time() + milliseconds * 1000;
  while (g_get_monotonic_time() < until) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(10000);
  }
}

}  // namespace qwtest
