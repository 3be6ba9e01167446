#include "linux/request_filter.h"

#include <glib/gstdio.h>

#include "core/app_origin.h"

namespace qw::linux_host {
namespace {

constexpr const char* filter_identifier = "app-scheme-only";

// Blocks every load, then lets the app's own addresses through again. The prefix
// holds no character that a rule's pattern would read as special.
std::string filter_rules() {
  return R"([{"trigger":{"url-filter":".*"},"action":{"type":"block"}},)"
         R"({"trigger":{"url-filter":"^)" +
         std::string(app_page_prefix) + R"("},"action":{"type":"ignore-previous-rules"}}])";
}

// One compiling under way: what to load after it, and its store's directory.
struct PendingLoad {
  WebKitWebView* view;
  std::string uri;
  FilterFailure failed;
  gchar* directory;
};

// The store's files; the filter in memory keeps what it needs of them open.
void remove_store(const char* directory) {
  if (GDir* listing = g_dir_open(directory, 0, nullptr)) {
    while (const char* name = g_dir_read_name(listing)) {
      gchar* file = g_build_filename(directory, name, nullptr);
      g_remove(file);
      g_free(file);
    }
    g_dir_close(listing);
  }
  g_rmdir(directory);
}

std::string failure_text(GError* error) {
  std::string text = std::string("the request filter could not be compiled: ") + error->message;
  g_error_free(error);
  return text;
}

void on_saved(GObject* store, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingLoad*>(data);
  GError* error = nullptr;
  WebKitUserContentFilter* filter =
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
  g_object_unref(store);
  remove_store(pending->directory);
  g_free(pending->directory);
  if (filter) {
    webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(pending->view), filter);
    webkit_user_content_filter_unref(filter);
    webkit_web_view_load_uri(pending->view, pending->uri.c_str());
  } else {
    pending->failed(failure_text(error));
  }
  g_object_unref(pending->view);
  delete pending;
}

}  // namespace

void load_behind_request_filter(WebKitWebView* view, const std::string& uri, FilterFailure failed) {
  // WebKit compiles filters only into a store on disk: a temporary one, removed again
  // as soon as the filter is made, so nothing of it outlives the process.
  GError* error = nullptr;
  gchar* directory = g_dir_make_tmp("quirewise-filter-XXXXXX", &error);
  if (!directory) return failed(failure_text(error));
  auto* pending = new PendingLoad{WEBKIT_WEB_VIEW(g_object_ref(view)), uri, failed, directory};
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(directory);
  const std::string rules = filter_rules();
  GBytes* source = g_bytes_new(rules.data(), rules.size());
  webkit_user_content_filter_store_save(store, filter_identifier, source, nullptr, on_saved, pending);
  g_bytes_unref(source);
}

}  // namespace qw::linux_host
