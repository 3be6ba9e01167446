#pragma once
// The command bridge on the page side: a script message handler with reply, and the
// injected `window.quirewiseHost.invoke(command, args)` that the page calls.

#include <webkit2/webkit2.h>

#include "core/command_call.h"

namespace qw::linux_host {

// Name of the message handler (window.webkit.messageHandlers.<name>).
inline constexpr const char* bridge_handler_name = "quirewise";

// Adds the invoke entry and the handler to `content`; calls reach `window`'s commands.
void install_bridge(WebKitUserContentManager* content, HostWindow& window);

// Runs a call by the host's command table; false when its name matches no command.
bool dispatch_command(CommandCall call);

}  // namespace qw::linux_host
