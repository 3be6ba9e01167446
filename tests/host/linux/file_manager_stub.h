#pragma once
// A file manager of the test's own on the session bus: owns org.freedesktop.FileManager1
// while it lives and records every ShowItems call.

#include <gio/gio.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qwtest {

struct ShowItemsCall {
  std::vector<std::string> uris;
  std::string startup_id;
};

class FileManagerStub {
 public:
  enum class Reply { shown, error };
  explicit FileManagerStub(Reply reply);
  ~FileManagerStub();
  FileManagerStub(const FileManagerStub&) = delete;
  FileManagerStub& operator=(const FileManagerStub&) = delete;

  std::vector<ShowItemsCall> calls();

 private:
  void serve(std::promise<bool>* ready);
  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);

  Reply reply_;
  GMainContext* context_;
  GMainLoop* loop_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<ShowItemsCall> calls_;
};

}  // namespace qwtest
