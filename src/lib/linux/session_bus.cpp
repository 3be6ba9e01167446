/*
 * Decides from the environment alone whether a session bus exists, and if none does, switches
 * GSettings to its in-memory backend.
 */
#include "linux/session_bus.h"

#include <glib.h>
#include <sys/stat.h>

#include <string>

namespace qw::linux_host {

bool session_bus_reachable() {
  if (const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat status;
  return stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

void use_memory_settings_without_session_bus() {
  // FALSE keeps any backend the user already chose.
  if (!session_bus_reachable()) g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
}

}  // namespace qw::linux_host
