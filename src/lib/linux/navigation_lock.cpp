#include "linux/navigation_lock.h"

#include "core/app_origin.h"

namespace qw::linux_host {
namespace {

bool leads_to_app(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri && is_app_uri(uri);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      // Every frame's navigation passes here, redirects and drops included.
      if (leads_to_app(decision)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

// A page that asks for a new window gets none.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// WebKit connects to a clicked link's server, resolving its name, while the navigation
// still waits for its policy decision, and <link> elements may ask for the same ahead of
// any load: all of it is off, so a refused navigation has reached nothing.
constexpr const char* connecting_ahead_features[] = {"LinkPreconnect", "LinkDNSPrefetch", "LinkPreconnectEarlyHints"};

void switch_off_connecting_ahead(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    for (const char* name : connecting_ahead_features) {
      if (g_str_equal(webkit_feature_get_identifier(feature), name)) {
        webkit_settings_set_feature_enabled(settings, feature, FALSE);
      }
    }
  }
  webkit_feature_list_unref(features);
}

}  // namespace

void lock_navigation(WebKitWebView* view) {
  switch_off_connecting_ahead(webkit_web_view_get_settings(view));
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace qw::linux_host
