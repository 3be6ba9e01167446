#pragma once

namespace qw::linux_host {

// Without a session bus, GSettings would flood warnings (file chooser, fonts) trying to
// reach dconf: keep settings in memory for this process then. Looks for the bus itself
// rather than asking GLib, which could autolaunch one.
void use_memory_settings_without_session_bus();

}  // namespace qw::linux_host
