/*
 * Serves org.freedesktop.FileManager1 on the session bus for the lifetime of a FileManagerStub,
 * from a thread with its own GMainContext and a private bus connection. The constructor starts
 * serve() and blocks until it knows whether the name was won. From then on, on_method_call records
 * each ShowItems call under mutex_ and replies with success or a D-Bus error according to reply_.
 * The destructor queues a quit into the stub's context and joins; serve() then releases the name
 * and closes the connection.
 */
#include "file_manager_stub.h"

#include <gtest/gtest.h>

namespace qwtest {
namespace {

constexpr char interface_xml[] =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/>"
    "</method></interface></node>";

}  // namespace

FileManagerStub::FileManagerStub(Reply reply)
    : reply_(reply), context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
  std::promise<bool> ready;
  auto owned = ready.get_future();
  // Capturing the local promise by reference holds because owned.get() below waits until serve()
  // has set it, and serve() never touches it again.
  thread_ = std::thread([this, &ready] { serve(&ready); });
  // If the name was not won, serve() returns without running the loop, so the destructor's join
  // still ends.
  EXPECT_TRUE(owned.get()) << "the stub could not own org.freedesktop.FileManager1";
}

FileManagerStub::~FileManagerStub() {
  // Through the stub's own context: a quit sent before its loop has started running
  // would be lost, and the thread would never end.
  GSource* stop = g_idle_source_new();
  g_source_set_callback(
      stop,
      [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_, nullptr);
  g_source_attach(stop, context_);
  g_source_unref(stop);
  thread_.join();
  // Freed only after the join, since the thread runs on both.
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

std::vector<ShowItemsCall> FileManagerStub::calls() {
  std::lock_guard lock(mutex_);
  // Returns a copy under the lock, because the serving thread may append at the same time.
  return calls_;
}

void FileManagerStub::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar*, GVariant* parameters,
                                     GDBusMethodInvocation* invocation, gpointer self) {
  auto* stub = static_cast<FileManagerStub*>(self);
  const gchar** uris = nullptr;
  const gchar* startup_id = nullptr;
  // ^a&s gives a newly allocated array whose strings point into parameters. So only the array is
  // freed below, and the strings are copied into the call before returning.
  g_variant_get(parameters, "(^a&s&s)", &uris, &startup_id);
  ShowItemsCall call{{}, startup_id};
  for (const gchar** u = uris; *u; ++u) call.uris.emplace_back(*u);
  g_free(uris);
  {
    std::lock_guard lock(stub->mutex_);
    // Recorded before replying, so once the caller has its answer, calls() already shows this
    // call.
    stub->calls_.push_back(call);
  }
  if (stub->reply_ == Reply::shown) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                               "cannot show these items");
  }
}

// Runs on the stub's own thread and connection, so the code under test, blocked in
// its call on the main thread, gets its answer.
void FileManagerStub::serve(std::promise<bool>* ready) {
  // GDBus dispatches a registered object's method calls in the thread-default context of the
  // thread that registered it. Pushing context_ first therefore makes loop_ serve them.
  g_main_context_push_thread_default(context_);
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  // A null address means no session bus; bus then stays null and owned stays false.
  GDBusConnection* bus =
      address
          ? g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr)
          : nullptr;
  g_free(address);
  guint registration = 0;
  bool owned = false;
  if (bus) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(interface_xml, nullptr);
    static const GDBusInterfaceVTable vtable = {
        &FileManagerStub::on_method_call, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so a caller who sees the owner finds
    // the object.
    registration = g_dbus_connection_register_object(
        bus, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // 4 = DBUS_NAME_FLAG_DO_NOT_QUEUE; reply 1 = primary owner.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply) {
      guint32 result = 0;
      g_variant_get(reply, "(u)", &result);
      // Any other answer, such as the name already being held elsewhere, leaves owned false.
      owned = result == 1;
      g_variant_unref(reply);
    }
  }
  ready->set_value(owned);
  if (owned) g_main_loop_run(loop_);
  if (bus) {
    // Released before the stub is gone, so the next test meets no owner.
    GVariant* released = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
        g_variant_new("(s)", "org.freedesktop.FileManager1"), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, nullptr);
    if (released) g_variant_unref(released);
    if (registration) g_dbus_connection_unregister_object(bus, registration);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  g_main_context_pop_thread_default(context_);
}

}  // namespace qwtest
