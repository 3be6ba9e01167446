#pragma once
// Keeps the web view on the app's own scheme: a link, a dropped file, a redirect or a
// new window that leads anywhere else is refused, so no foreign page ever holds the bridge,
// and nothing connects to where it leads before it is refused.

#include <webkit2/webkit2.h>

namespace qw::linux_host {

void lock_navigation(WebKitWebView* view);

}  // namespace qw::linux_host
