// The app's own window on its compiled-in page, whose web process is killed as a crash
// or the out-of-memory killer would: afterwards the window must work again. (Driven from
// here because a WebDriver session ends with the page's process.)
#include "linux/page_recovery.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "../core/test_tree.h"
#include "config/application_context.h"
#include "config/compiled_assets.h"
#include "linux/app_window.h"
#include "linux/asset_scheme.h"
#include "linux/bridge.h"
#include "linux/main_thread.h"
#include "dialog_driver.h"

namespace fs = std::filesystem;

namespace {

// Runs the main loop until `done` holds; false after `seconds`.
template <typename Done>
bool spin_until(Done done, int seconds = 30) {
  const gint64 deadline = g_get_monotonic_time() + gint64{seconds} * G_USEC_PER_SEC;
  while (!done()) {
    g_main_context_iteration(nullptr, FALSE);
    if (g_get_monotonic_time() > deadline) return false;
  }
  return true;
}

void spin_for(int milliseconds) {
  const gint64 until = g_get_monotonic_time() + gint64{milliseconds} * 1000;
  spin_until([&] { return g_get_monotonic_time() > until; });
}

// The web processes below this one: WebKit names no process of a view, so a test
// tells its own from those of earlier tests by what was there before.
std::set<pid_t> web_processes() {
  std::map<pid_t, pid_t> parents;
  std::set<pid_t> web;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    parents[pid] = parent;
    std::ifstream cmdline(entry.path() / "cmdline");
    std::string program;
    std::getline(cmdline, program, '\0');
    if (program.ends_with("/WebKitWebProcess")) web.insert(pid);
  }
  std::set<pid_t> below;
  for (const pid_t pid : web) {
    for (pid_t up = parents[pid]; up > 1; up = parents[up]) {
      if (up == ::getpid()) {
        below.insert(pid);
        break;
      }
    }
  }
  return below;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool any_temporary_in(const std::string& dir) {
  for (const auto& name : names_in(dir)) {
    if (name.ends_with(".tmp")) return true;
  }
  return false;
}

std::string pdf_text(const std::string& file) {
  std::string out;
  gchar* text = nullptr;
  const gchar* argv[] = {"pdftotext", file.c_str(), "-", nullptr};
  if (g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &text,
                   nullptr, nullptr, nullptr)) {
    out = text ? text : "";
  }
  g_free(text);
  return out;
}

// The application's window, opened as start-up opens it, once for the whole binary:
// its scheme can be registered with the web context only once.
class AppWindow {
 public:
  static AppWindow& get() {
    static AppWindow* window = new AppWindow();
    return *window;
  }

  WebKitWebView* view() const { return host_->view; }
  // Never destroyed: closing the window would end the test's process.
  void hide() const { gtk_widget_hide(GTK_WIDGET(host_->window)); }

  // Runs `body`, the body of an async function, in the page; the JSON text of its value,
  // or "error: " and the reason the call failed.
  std::string run(const std::string& body) {
    std::optional<std::string> result;
    const std::string function = "return JSON.stringify(await (async () => {" + body + "})());";
    webkit_web_view_call_async_javascript_function(
        view(), function.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* outcome, gpointer data) {
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), outcome, &error);
          auto* slot = static_cast<std::optional<std::string>*>(data);
          if (value) {
            gchar* text = jsc_value_to_string(value);
            *slot = text;
            g_free(text);
            g_object_unref(value);
          } else {
            *slot = std::string("error: ") + (error ? error->message : "");
            g_clear_error(&error);
          }
        },
        &result);
    if (!spin_until([&] { return result.has_value(); })) return "error: timed out";
    return *result;
  }

  // Waits until the page has mounted its window; the page's address.
  std::string wait_for_window() {
    std::string href;
    spin_until([&] {
      const std::string answer = run("return document.querySelector('#app button.primary') ? location.href : '';");
      if (answer.rfind("error", 0) == 0 || answer == "\"\"") {
        spin_for(50);
        return false;
      }
      href = answer;
      return true;
    });
    return href;
  }

  // Kills the process of the page, as the system's out-of-memory killer would.
  void kill_page_process() {
    std::set<pid_t> killed;
    for (const pid_t pid : web_processes()) {
      if (before_.contains(pid)) continue;
      ::kill(pid, SIGKILL);
      killed.insert(pid);
    }
    ASSERT_FALSE(killed.empty()) << "no web process of the window's page";
  }

 private:
  AppWindow() : context_(qw::config::create_application_context(qw::config::compiled_asset_table())) {
    qw::linux_host::claim_main_thread();
    before_ = web_processes();
    WebKitWebContext* web_context = webkit_web_context_get_default();
    qw::linux_host::register_asset_scheme(web_context, context_.assets);
    auto opened = qw::linux_host::open_window(context_, context_.windows.front(), web_context);
    if (!opened.ok()) throw std::runtime_error(opened.error());
    host_ = std::move(opened.value());
  }

  qw::config::ApplicationContext context_;
  std::unique_ptr<qw::HostWindow> host_;
  std::set<pid_t> before_;
};

// Print-only content of the page, as the PDF road puts in before it prints.
constexpr const char* install_print_content = R"js(
  const style = document.createElement('style');
  style.textContent = '@media print { body > *:not(#printed) { display: none !important; } }' +
    ' #printed p { break-after: page; }';
  const printed = document.createElement('div');
  printed.id = 'printed';
  printed.innerHTML = Array.from({ length: 30 }, (_, i) => `<p>printed page ${i + 1}</p>`).join('');
  document.head.append(style);
  document.body.append(printed);
  return true;
)js";

TEST(PageRecovery, ACallRefusedWhileItWaitsIsAnsweredOnce) {
  AppWindow& app = AppWindow::get();
  ASSERT_EQ(app.wait_for_window(), "\"quirewise://app/index.html\"");
  qw::test::TempTree tree;
  ASSERT_EQ(app.run(install_print_content), "true");
  ASSERT_EQ(app.run("window.outcome = window.quirewiseHost.invoke('save_pdf_in_directory', { directory: '" +
                    tree.root() + "', fileName: 'late.pdf' }).then((value) => ['answered', value],"
                                  " (error) => ['refused', error.message]); return true;"),
            "true");
  ASSERT_TRUE(spin_until([&] { return any_temporary_in(tree.root()); })) << "the export under way";
  qw::linux_host::reject_outstanding_calls(app.view(), "refused while it waited");
  EXPECT_EQ(app.run("return await window.outcome;"), "[\"refused\",\"refused while it waited\"]");

  // The export itself goes on to its end; its answer finds the call settled.
  EXPECT_TRUE(spin_until([&] { return fs::exists(tree.path("late.pdf")); }));
  spin_for(200);
  EXPECT_EQ(app.run("return await window.outcome;"), "[\"refused\",\"refused while it waited\"]");
  EXPECT_EQ(app.run("return document.getElementById('printed').remove() ?? location.href;"),
            "\"quirewise://app/index.html\"");
}

TEST(PageRecovery, TheWindowWorksAgainAfterItsWebProcessIsKilled) {
  AppWindow& app = AppWindow::get();
  ASSERT_EQ(app.wait_for_window(), "\"quirewise://app/index.html\"");
  qw::test::TempTree tree;

  // Exports in flight, most of them waiting for their turn to print, when the process dies.
  ASSERT_EQ(app.run(install_print_content), "true");
  const std::string start_exports = "for (let i = 0; i < 8; i += 1) window.quirewiseHost.invoke("
                                    "'save_pdf_in_directory', { directory: '" +
                                    tree.root() + "', fileName: `export-${i}.pdf` }).catch(() => {});"
                                                  "return true;";
  ASSERT_EQ(app.run(start_exports), "true");
  ASSERT_TRUE(spin_until([&] { return fs::exists(tree.path("export-0.pdf")); })) << "the first export";
  app.kill_page_process();

  // The page comes back once, saying so; the mark is off its address again.
  EXPECT_EQ(app.wait_for_window(), "\"quirewise://app/index.html\"");
  EXPECT_EQ(app.run("return [...document.querySelectorAll('.desktop-feedback > *')]"
                    ".map((line) => [line.className, line.textContent]);"),
            "[[\"error\",\"上次运行已中断：页面进程意外退出，窗口已重新载入。\"]]");

  // Every export of the dead page has ended, none printed the new page, and the new
  // page's commands (a print among them) are answered.
  EXPECT_TRUE(spin_until([&] { return !any_temporary_in(tree.root()); })) << ::testing::PrintToString(names_in(tree.root()));
  tree.dir("project");
  tree.file("project/a.c", "int a;\n");
  EXPECT_EQ(app.run("const listing = await window.quirewiseHost.invoke('list_project_files', { root: '" +
                    tree.path("project") + "' }); return listing.files.map((file) => file.path);"),
            "[\"a.c\"]");
  EXPECT_EQ(app.run("return await window.quirewiseHost.invoke('save_pdf_in_directory', { directory: '" +
                    tree.path("project") + "', fileName: 'after.pdf' });"),
            "\"" + tree.path("project/after.pdf") + "\"");
  EXPECT_NE(pdf_text(tree.path("project/after.pdf")).find("quirewise"), std::string::npos);
  for (const std::string& name : names_in(tree.root())) {
    if (!name.ends_with(".pdf")) continue;
    EXPECT_NE(pdf_text(tree.path(name)).find("printed page 30"), std::string::npos) << name;
  }
  EXPECT_FALSE(any_temporary_in(tree.root())) << ::testing::PrintToString(names_in(tree.root()));

  // A second death is met the same way; the page that was idle loses nothing else.
  app.kill_page_process();
  EXPECT_EQ(app.wait_for_window(), "\"quirewise://app/index.html\"");
  EXPECT_EQ(app.run("return document.querySelector('.desktop-feedback').textContent;"),
            "\"上次运行已中断：页面进程意外退出，窗口已重新载入。\"");
  app.hide();
}

// A dialog on screen: a file chooser, or a question it asks (GTK's dialogs are all
// GtkDialogs); only the latter when `questions_only`.
bool dialog_on_screen(bool questions_only = false) {
  bool found = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    auto* window = GTK_WINDOW(w->data);
    const bool question = gtk_window_get_transient_for(window) && GTK_IS_FILE_CHOOSER_DIALOG(gtk_window_get_transient_for(window));
    if (GTK_IS_DIALOG(window) && gtk_widget_get_mapped(GTK_WIDGET(window)) && (question || !questions_only)) found = true;
  }
  g_list_free(windows);
  return found;
}

// Kills the page's process as soon as `ready` holds, from whatever loop is running then;
// a question still on screen 5 s later fails the test and is answered, so nothing hangs.
struct KillWhenReady {
  AppWindow* app;
  std::function<bool()> ready;
  bool killed = false;
  int ticks_after = 0;
  guint source = 0;
};

gboolean kill_when_ready(gpointer data) {
  auto* kill = static_cast<KillWhenReady*>(data);
  if (!kill->killed) {
    if (!kill->ready()) return G_SOURCE_CONTINUE;
    kill->app->kill_page_process();
    kill->killed = true;
    return G_SOURCE_CONTINUE;
  }
  if (dialog_on_screen(true) && ++kill->ticks_after < 100) return G_SOURCE_CONTINUE;
  kill->source = 0;
  if (!dialog_on_screen(true)) return G_SOURCE_REMOVE;
  ADD_FAILURE() << "the dialog's question stayed after the page's process ended";
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (GTK_IS_MESSAGE_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
  }
  g_list_free(windows);
  return G_SOURCE_REMOVE;
}

TEST(PageRecovery, TheDialogOfAPageThatDiesIsClosed) {
  AppWindow& app = AppWindow::get();
  ASSERT_EQ(app.wait_for_window(), "\"quirewise://app/index.html\"");
  qw::test::TempTree tree;
  tree.file("taken.docx", "earlier document");
  const std::string save_in = "window.quirewiseHost.invoke('pick_save_path', { defaultDir: '" + tree.root() + "', defaultName: ";
  struct Case {
    std::string label;
    std::string call;
    std::vector<std::string> keys;  // pressed in the dialog before the process ends
  };
  const std::vector<Case> cases = {
      {"folder picker", "window.quirewiseHost.invoke('pick_project_directory')", {}},
      {"save dialog", save_in + "'new.docx' })", {}},
      {"save dialog asking whether to replace a file", save_in + "'taken.docx' })", {"Return"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    KillWhenReady kill{&app, [&] { return c.keys.empty() || dialog_on_screen(true); }};
    const auto seen = qwtest::drive_dialogs(
        [&] {
          // The page goes on at once; the dialog opens in the host's answer to its call.
          EXPECT_EQ(app.run(c.call + "; return true;"), "true");
          spin_until([&] { return kill.killed && !dialog_on_screen(); });
        },
        {[&](GtkWidget* dialog) {
          kill.source = g_timeout_add(50, kill_when_ready, &kill);
          if (!c.keys.empty()) qwtest::press_keys(dialog, c.keys);
        }});
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(dialog_on_screen());
    EXPECT_EQ(app.wait_for_window(), "\"quirewise://app/index.html\"");
    if (kill.source) g_source_remove(kill.source);
  }

  // The page that came back has its dialogs answered as before.
  std::string answer;
  qwtest::drive_dialogs([&] { answer = app.run("return await window.quirewiseHost.invoke('pick_project_directory');"); },
                        {[](GtkWidget* dialog) { qwtest::press_keys(dialog, {"Escape"}); }});
  EXPECT_EQ(answer, "null");
  app.hide();
}

}  // namespace
