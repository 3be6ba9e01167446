#pragma once
// Whether a D-Bus session bus is there to talk to.

namespace qw::linux_host {

// True when the environment names a session bus or the user's runtime directory holds
// one. Asking GLib instead could start a bus daemon of its own (dbus-launch), which
// would outlive the application.
bool session_bus_available();

}  // namespace qw::linux_host
