#include "linux/file_manager_reveal.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../posix/stand_in_program.h"
#include "../core/test_tree.h"
#include "file_manager_stub.h"

namespace fs = std::filesystem;
using qwtest::FileManagerStub;

namespace {

// A saved document, and a stand-in for the desktop's default handler (xdg-open) that
// records its arguments and fails, as handlers may.
class Reveal : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name holds non-ASCII characters, spaces and a comma, so every case also checks
    // how the path is percent-encoded into a URI.
    tree_.dir("源码 项目, v1");
    tree_.dir("源码 项目, v1/out");
    tree_.file("源码 项目, v1/软件V1.0程序鉴别材料.docx", "document");
    // The link's target gone.docx is never created, so the link exists but resolves to nothing;
    // the failure test expects it to be treated as a missing file.
    tree_.link(tree_.path("源码 项目, v1/gone.docx"), "源码 项目, v1/dangling.docx");
  }
  std::string uri_of_folder() const {
    return "file://" + tree_.root() + "/%E6%BA%90%E7%A0%81%20%E9%A1%B9%E7%9B%AE,%20v1";
  }

  // Declared first because members are built in declaration order, and handler_ and the paths
  // below all read tree_.
  qw::test::TempTree tree_;
  qw::test::StandInProgram handler_{tree_, "xdg-open", 1};
  const fs::path root_ = tree_.root();
  const fs::path folder_ = tree_.path("源码 项目, v1");
  const fs::path document_ = folder_ / "软件V1.0程序鉴别材料.docx";
};

TEST_F(Reveal, FileManagerShowsTheItemSelected) {
  struct Case {
    std::string label;
    std::string path;
    std::string uri;
  };
  const std::string document_uri =
      uri_of_folder() +
      "/%E8%BD%AF%E4%BB%B6V1.0%E7%A8%8B%E5%BA%8F%E9%89%B4%E5%88%AB%E6%9D%90%E6%96%99.docx";
  const std::vector<Case> cases = {
      {"saved document", document_.string(), document_uri},
      {"directory", (folder_ / "out").string(), uri_of_folder() + "/out"},
      {"relative to the current directory", "源码 项目, v1/out", uri_of_folder() + "/out"},
  };
  const fs::path before = fs::current_path();
  // The relative case resolves against the current directory, so the loop runs from root_ and
  // restores the old directory afterwards.
  fs::current_path(root_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FileManagerStub file_manager(FileManagerStub::Reply::shown);
    const auto result = qw::linux_host::open_output_directory(c.path);
    ASSERT_TRUE(result.ok()) << result.error();
    const auto calls = file_manager.calls();
    ASSERT_EQ(calls.size(), 1u);
    // A directory is sent as its own URI, to be shown selected in its parent rather than opened.
    EXPECT_EQ(calls[0].uris, std::vector<std::string>{c.uri});
    EXPECT_EQ(calls[0].startup_id, "");
  }
  fs::current_path(before);
  // The file manager answered every case, so the default handler never ran.
  EXPECT_EQ(handler_.record(), std::nullopt);
}

TEST_F(Reveal, DefaultHandlerOpensTheFolderWhenNoFileManagerAnswers) {
  struct Case {
    std::string label;
    std::optional<FileManagerStub::Reply> file_manager;  // none: nobody owns the name
    bool session_bus;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"no file manager", std::nullopt, true, document_.string()},
      {"file manager fails", FileManagerStub::Reply::error, true, document_.string()},
      {"directory shown in its parent", std::nullopt, true, (folder_ / "out").string()},
      // With no bus named, nothing may try one (or start one): the stub stays uncalled.
      {"no session bus", FileManagerStub::Reply::shown, false, document_.string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears the previous case's run, so record() reflects only this case.
    handler_.forget_runs();
    std::optional<FileManagerStub> file_manager;
    if (c.file_manager) file_manager.emplace(*c.file_manager);
    const std::string bus = getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime_dir = getenv("XDG_RUNTIME_DIR");
    const std::string saved_runtime_dir = runtime_dir ? runtime_dir : "";
    // Without DBUS_SESSION_BUS_ADDRESS, GIO looks for the session bus at $XDG_RUNTIME_DIR/bus.
    // Pointing that at root_, which has no such socket, leaves no bus to find. The stub was built
    // above, before this change, so it still owns the name on the real bus.
    if (!c.session_bus) {
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
      setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    }
    const auto result = qw::linux_host::open_output_directory(c.path);
    // Restored right after the call and before any assertion, so a failing case cannot leave the
    // environment changed for later cases.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    if (runtime_dir) {
      setenv("XDG_RUNTIME_DIR", saved_runtime_dir.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }

    ASSERT_TRUE(result.ok()) << result.error();  // the handler's exit status 1 is no failure
    // Both a document and the out directory lead the handler to folder_: it is the document's
    // folder and the directory's parent.
    EXPECT_EQ(handler_.record(), folder_.string() + "\n");
    if (file_manager) {
      // With no bus the stub must see zero calls, showing the code neither reached a bus nor
      // started one.
      EXPECT_EQ(file_manager->calls().size(), c.session_bus ? 1u : 0u);
    }
  }
}

TEST_F(Reveal, FailuresAnswerTheirTextAndStartNothing) {
  struct Case {
    std::string label;
    std::string path;
    bool handler_installed;
    std::string error;
  };
  const std::string missing = (folder_ / "missing.docx").string();
  const std::string dangling = (folder_ / "dangling.docx").string();
  // An empty path yields the message with nothing after the colon. The dangling link counts as
  // missing, so the existence check follows links.
  const std::vector<Case> cases = {
      {"empty path", "", true, "File does not exist: "},
      {"missing file", missing, true, "File does not exist: " + missing},
      {"link to a missing file", dangling, true, "File does not exist: " + dangling},
      {"no default handler", document_.string(), false, "program not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.handler_installed) {
      handler_.install();
    } else {
      handler_.uninstall();
    }
    // The stub answers with an error, so in the no-handler case the code falls through to the
    // missing xdg-open.
    FileManagerStub file_manager(FileManagerStub::Reply::error);
    const auto result = qw::linux_host::open_output_directory(c.path);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_EQ(handler_.record(), std::nullopt);
    if (c.handler_installed) {
      // Missing files are refused before any bus call. In the no-handler case the stub may have
      // been asked, so it goes unchecked there.
      EXPECT_TRUE(file_manager.calls().empty());
    }
  }
}

}  // namespace
