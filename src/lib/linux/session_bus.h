#pragma once

namespace qw::linux_host {

// True when the environment names a session bus or the user's runtime directory holds
// one. Asking GLib instead could start a bus daemon of its own (dbus-launch), which
// would outlive the application.
bool session_bus_reachable();

// Without a session bus, GSettings would flood warnings (file chooser, fonts) trying to
// reach dconf: keep settings in memory for this process then. Looks for the bus itself
// rather than asking GLib, which could autolaunch one.
void use_memory_settings_without_session_bus();

}  // namespace qw::linux_host
