#pragma once
// Opens a window of the configuration with its web view on the compiled-in front end.

#include <memory>

#include "config/application_context.h"
#include "core/host_error.h"
#include "linux/host_window.h"

namespace qw::linux_host {

// The window stays open until the user closes it; closing it ends the process.
Result<std::unique_ptr<HostWindow>> open_window(const config::ApplicationContext& context,
                                                const config::WindowDefinition& definition,
                                                WebKitWebContext* web_context);

}  // namespace qw::linux_host
