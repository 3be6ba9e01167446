#pragma once

namespace qw::linux_host {

// Defines window.quirewiseHost.invoke(command, args) → Promise of the parsed reply.
extern const char* const bridge_shim_script;

}  // namespace qw::linux_host
