/*
 * Builds one application window: a GTK toplevel sized from its definition and a web view in the
 * shared web context, whose content manager carries the command bridge. Signals tie them together,
 * so the page closing itself destroys the window and a destroyed window ends the process. The page
 * is then loaded through the request filter, and the window is shown only when the definition asks
 * for it.
 */
#include "linux/app_window.h"

#include <string>

#include "core/app_origin.h"
#include "linux/bridge.h"
#include "linux/host_extensions.h"
#include "linux/navigation_lock.h"
#include "linux/page_recovery.h"
#include "linux/process_exit.h"
#include "linux/request_filter.h"
#include "linux/startup.h"
#include "linux/window_icon.h"

namespace qw::linux_host {
namespace {

void apply_geometry(GtkWindow* window, const config::WindowDefinition& definition) {
  // Copied into a std::string so that GTK gets a terminated text.
  gtk_window_set_title(window, std::string(definition.title).c_str());
  gtk_window_set_default_size(window, static_cast<int>(definition.width), static_cast<int>(definition.height));
  GdkGeometry hints{};
  hints.min_width = static_cast<int>(definition.min_width);
  hints.min_height = static_cast<int>(definition.min_height);
  // Only the minimum size is applied; the other hint fields stay zero and are not read.
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, definition.resizable);
}

// Closing the page's own browsing context (as WebDriver does) closes the window.
void on_view_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

// A dialog's own loop may be running, or an export waiting: neither may keep the
// process alive once its window has gone.
void on_window_destroy(GtkWidget*, gpointer) { exit_after_window_closed(); }

}  // namespace

Result<std::unique_ptr<HostWindow>> open_window(const config::ApplicationContext& context,
                                                const config::WindowDefinition& definition,
                                                WebKitWebContext* web_context) {
  using Answer = Result<std::unique_ptr<HostWindow>>;
  auto host = std::make_unique<HostWindow>();
  host->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  if (!host->window) return Answer::failure("the window could not be created");
  apply_geometry(host->window, definition);
  set_window_icon(host->window, context.window_icon_png);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  install_bridge(content, *host);
  // The web context and the automation flag are given at construction, because WebKit takes them
  // only then.
  host->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                            "user-content-manager", content, "is-controlled-by-automation",
                                            host_extensions().controlled_by_automation ? TRUE : FALSE, nullptr));
  // From here on the view keeps the content manager, so this reference is dropped.
  g_object_unref(content);
  if (!host->view) {
    // The destroy handler is not connected yet, so a failed view tears down the window without
    // ending the process.
    gtk_widget_destroy(GTK_WIDGET(host->window));
    return Answer::failure("the web view could not be created");
  }
  lock_navigation(host->view);
  g_signal_connect(host->view, "close", G_CALLBACK(on_view_close), host->window);
  g_signal_connect(host->window, "destroy", G_CALLBACK(on_window_destroy), nullptr);
  gtk_container_add(GTK_CONTAINER(host->window), GTK_WIDGET(host->view));

  const std::string page = app_uri_for_asset(definition.page);
  recover_page_when_its_process_ends(*host, page);
  load_behind_request_filter(host->view, page, end_with_failed_setup);
  if (definition.visible) gtk_widget_show_all(GTK_WIDGET(host->window));
  return Answer(std::move(host));
}

}  // namespace qw::linux_host
