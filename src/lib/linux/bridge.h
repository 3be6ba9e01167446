#pragma once
// The command bridge on the page side: a script message handler with reply, and the
// injected `window.quirewiseHost.invoke(command, args)` that the page calls.

#include <webkit2/webkit2.h>

#include <string_view>

#include "core/command_call.h"

namespace qw::linux_host {

// Name of the message handler (window.webkit.messageHandlers.<name>).
inline constexpr const char* bridge_handler_name = "quirewise";

// Adds the invoke entry and the handler to `content`; calls reach `window`'s commands.
void install_bridge(WebKitUserContentManager* content, HostWindow& window);

// Rejects every call from `view`'s page that still waits for its answer with `text`;
// an answer that comes later is dropped. For a page whose web process has ended.
void reject_outstanding_calls(WebKitWebView* view, std::string_view text);

// Runs a call by the host's command table; false when its name matches no command.
bool dispatch_command(CommandCall call);

}  // namespace qw::linux_host
