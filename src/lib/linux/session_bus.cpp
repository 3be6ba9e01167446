#include "linux/session_bus.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <string>

namespace qw::linux_host {

bool session_bus_available() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime_dir = g_getenv("XDG_RUNTIME_DIR");
  if (!runtime_dir || !*runtime_dir) return false;
  const std::string socket_path = std::string(runtime_dir) + "/bus";
  GStatBuf info;
  return g_stat(socket_path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace qw::linux_host
