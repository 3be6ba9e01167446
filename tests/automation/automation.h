#pragma once
// WebDriver automation, switched on only in the test build (QW_AUTOMATION).

#include <webkit2/webkit2.h>

#include "config/application_context.h"
#include "linux/host_window.h"

namespace qw::linux_host {

constexpr bool automation_enabled() {
#ifdef QW_AUTOMATION
  return true;
#else
  return false;
#endif
}

// Lets a WebDriver session drive `window`'s view; does nothing in the shipped build.
void allow_automation(WebKitWebContext* web_context, const config::ApplicationContext& context, HostWindow& window);

}  // namespace qw::linux_host
