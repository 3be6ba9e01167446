#pragma once
// WebDriver automation for the automation build.

#include <webkit2/webkit2.h>

#include "config/application_context.h"
#include "linux/host_window.h"

namespace qw::linux_host {

// Lets a WebDriver session drive `window`'s view.
void allow_automation(WebKitWebContext* web_context, const config::ApplicationContext& context, HostWindow& window);

}  // namespace qw::linux_host
