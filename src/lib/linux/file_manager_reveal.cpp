/*
 * Shows a saved file in the desktop's file manager. The path must exist and is made absolute, then
 * sent as a file URI in a ShowItems call over the session bus. The default handler is launched on
 * the containing folder only when that call gets no reply.
 */
#include "linux/file_manager_reveal.h"

#include <gio/gio.h>

#include "core/process_launch.h"
#include "core/reveal_target.h"
#include "linux/session_bus.h"

namespace qw::linux_host {
namespace {

// Used both as the bus name and as the interface name of the ShowItems call.
constexpr char file_manager_name[] = "org.freedesktop.FileManager1";
constexpr char file_manager_object[] = "/org/freedesktop/FileManager1";
constexpr char default_handler[] = "xdg-open";

// True when a file manager took the request; any failure (no bus, nobody owning the
// name, an error reply) leaves the fallback to the caller.
bool show_items_in_file_manager(const std::string& absolute) {
  if (!session_bus_reachable()) return false;
  gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
  if (!uri) return false;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  bool shown = false;
  if (bus) {
    const gchar* uris[] = {uri, nullptr};
    // This is a blocking call with the default timeout (-1). A null reply covers an error reply
    // and an unowned name alike; the empty string is the startup id argument.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, file_manager_name, file_manager_object, file_manager_name, "ShowItems",
        g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply) {
      shown = true;
      g_variant_unref(reply);
    }
    g_object_unref(bus);
  }
  g_free(uri);
  return shown;
}

}  // namespace

Result<Unit> open_output_directory(const std::string& path) {
  if (auto exists = reveal::check_exists(path); !exists.ok()) return exists;
  auto absolute = reveal::absolute_path(path);
  if (!absolute.ok()) return Result<Unit>::failure(absolute.error());
  if (show_items_in_file_manager(absolute.value())) return Unit{};
  // The fallback cannot select the file, so it opens the folder that holds it and returns the
  // launcher's result.
  return run_program_and_wait(default_handler, {reveal::containing_folder(absolute.value())});
}

}  // namespace qw::linux_host
