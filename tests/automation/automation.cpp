/*
 * Lets WebDriver drive the host window: automation is allowed on the web context, and when a
 * session starts it is told the product name and package version and handed the window's existing
 * view whenever it asks for a new one. One heap target carries the window, version and name to
 * both callbacks.
 */
#include "automation.h"

#include <string>

namespace qw::linux_host {

namespace {

struct AutomationTarget {
  HostWindow* window;
  config::SemanticVersion version;
  std::string name;
};

// Every request for a new view returns this same view, so the session drives only the window's own
// view.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<AutomationTarget*>(data)->window->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* target = static_cast<AutomationTarget*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, target->name.c_str());
  webkit_application_info_set_version(info, target->version.major, target->version.minor, target->version.patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), target);
}

}  // namespace

void allow_automation(WebKitWebContext* web_context, const config::ApplicationContext& context, HostWindow& window) {
  webkit_web_context_set_automation_allowed(web_context, TRUE);
  // Lives as long as the process: the session may start at any time.
  auto* target = new AutomationTarget{&window, context.package_version, std::string(context.identity.product_name)};
  g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), target);
}

}  // namespace qw::linux_host
