/*
 * Checks that a web view loaded through load_behind_request_filter opens no network connection and
 * loads only the app's own scheme. A loopback TCP listener counts incoming connections. The page
 * served for the registered scheme tries to reach that listener by fetch, XMLHttpRequest, image,
 * script, stylesheet, WebSocket and EventSource, then sets its title to done once every attempt
 * has ended, whether it succeeded or failed. One test loads the same page twice: first without the
 * filter, where the count must rise, then behind it, where the count must not change.
 */
#include "linux/request_filter.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "spin_main_loop.h"

namespace {

using qw::test::spin_until;

// Spins the main loop for a fixed span. The monotonic clock counts microseconds, so 200 ms puts
// the end 200000 µs ahead, and spin_until's 30 s deadline still bounds the wait.
void spin_for(gint64 milliseconds) {
  const gint64 end = g_get_monotonic_time() + milliseconds * 1000;
  spin_until([&] { return g_get_monotonic_time() >= end; });
}

// A loopback port that counts the connections made to it and closes each at once.
class LoopbackListener {
 public:
  // Port 0 lets the system choose a free loopback port. The real port is read back from the bound
  // address and stays 0 if binding failed.
  LoopbackListener() : service_(g_socket_service_new()) {
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    EXPECT_TRUE(g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                              G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr));
    port_ = bound ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound)) : 0;
    if (bound) g_object_unref(bound);
    g_object_unref(address);
    g_object_unref(loopback);
    // Counts through the pointer to connections_ passed as user data. No handler keeps the
    // connection, so it is dropped once the signal returns.
    g_signal_connect(service_, "incoming", G_CALLBACK(+[](GSocketService*, GSocketConnection*, GObject*, gpointer count) {
                       ++*static_cast<int*>(count);
                       return FALSE;
                     }),
                     &connections_);
    g_socket_service_start(service_);
  }
  ~LoopbackListener() {
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_object_unref(service_);
  }
  int port() const { return port_; }
  int connections() const { return connections_; }

 private:
  GSocketService* service_;
  int port_ = 0;
  int connections_ = 0;
};

// A page of the app's scheme, served without any policy of its own, that reaches for
// the listener in every way a page loads things and then sets its title.
std::string probe_page(int port) {
  const std::string site = "127.0.0.1:" + std::to_string(port);
  return "<!doctype html><script>\n"
         "const http = 'http://" + site + "/';\n"
         "const ended = (start) => new Promise((resolve) => start(resolve)).catch(() => {});\n"
         "Promise.all([\n"
         "  fetch(http + 'fetch').catch(() => {}),\n"
         "  ended((done) => { const x = new XMLHttpRequest(); x.open('GET', http + 'xhr'); x.onloadend = done; x.send(); }),\n"
         "  ended((done) => { const i = new Image(); i.onload = i.onerror = done; i.src = http + 'img'; }),\n"
         "  ended((done) => { const s = document.createElement('script'); s.onload = s.onerror = done;\n"
         "                    s.src = http + 'script'; document.head.append(s); }),\n"
         "  ended((done) => { const l = document.createElement('link'); l.rel = 'stylesheet'; l.onload = l.onerror = done;\n"
         "                    l.href = http + 'style'; document.head.append(l); }),\n"
         "  ended((done) => { const w = new WebSocket('ws://" + site + "/ws'); w.onopen = w.onerror = done; }),\n"
         "  ended((done) => { const e = new EventSource(http + 'es'); e.onopen = e.onerror = () => { e.close(); done(); }; }),\n"
         "]).then(() => { document.title = 'done'; });\n"
         "</script>";
}

// Answers every request of the scheme with the same page, whatever path was asked. The stream
// reads the string's bytes in place with no destroy function, so the string must outlive the
// context, as page does in the test.
void serve_probe(WebKitURISchemeRequest* request, gpointer page) {
  const auto* html = static_cast<const std::string*>(page);
  GInputStream* stream = g_memory_input_stream_new_from_data(html->data(), static_cast<gssize>(html->size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(html->size()), "text/html");
  g_object_unref(stream);
}

// Set by the filter's failure callback, which captures nothing and so reaches it as a global. It
// must stay empty for the test to pass, and once set it ends the wait early.
std::optional<std::string> filter_failure;

TEST(RequestFilter, TheViewLoadsNothingButTheAppScheme) {
  LoopbackListener listener;
  const std::string page = probe_page(listener.port());
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "quirewise", serve_probe, const_cast<std::string*>(&page), nullptr);

  // Without the filter the probe reaches the listener, so it would see a leak.
  for (const bool filtered : {false, true}) {
    // The listener lives across both passes, so each pass compares against its own starting count.
    const int before = listener.connections();
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    auto* view = WEBKIT_WEB_VIEW(
        g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr)));
    const std::string uri = "quirewise://app/probe.html";
    if (filtered) {
      qw::linux_host::load_behind_request_filter(view, uri, [](const std::string& reason) { filter_failure = reason; });
    } else {
      webkit_web_view_load_uri(view, uri.c_str());
    }
    spin_until([&] {
      const char* title = webkit_web_view_get_title(view);
      return filter_failure || (title && std::string(title) == "done");
    });
    // The extra 200 ms lets connections that the page opened late reach the listener before they
    // are counted.
    spin_for(200);
    EXPECT_EQ(filter_failure, std::nullopt);
    if (filtered) {
      EXPECT_EQ(listener.connections(), before);
    } else {
      EXPECT_GT(listener.connections(), before);
    }
    g_object_unref(view);
    g_object_unref(content);
  }
  g_object_unref(context);
}

}  // namespace
