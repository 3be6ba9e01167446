#include "linux/file_dialogs.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../core/test_tree.h"
#include "dialog_driver.h"
#include "spin_main_loop.h"

namespace fs = std::filesystem;
using qwtest::DialogSeen;
using qwtest::FilterSeen;

namespace {

void cancel_with_escape(GtkWidget* dialog) { qwtest::press_keys(dialog, {"Escape"}); }
void accept_with_return(GtkWidget* dialog) { qwtest::press_keys(dialog, {"Return"}); }

// Replaces whatever the name box holds with `name` and presses Return.
qwtest::DialogAction type_name(const std::string& name) {
  return [name](GtkWidget* dialog) {
    qwtest::press_keys(dialog, {"ctrl+a", "BackSpace"});
    qwtest::type_text(dialog, name);
    qwtest::press_keys(dialog, {"Return"});
  };
}

// The dialogs answer from the main loop once their start folder has been looked at:
// these wait for that answer.
std::optional<std::string> picked_folder() {
  std::optional<std::optional<std::string>> answer;
  qw::linux_host::pick_project_directory([&](std::optional<std::string> path) { answer = std::move(path); });
  qw::test::spin_until([&] { return answer.has_value(); });
  return answer.value_or("no answer");
}

std::optional<std::string> picked_save_path(const std::string& name, const std::optional<std::string>& dir) {
  std::optional<std::optional<std::string>> answer;
  qw::linux_host::pick_save_path(name, dir, [&](std::optional<std::string> path) { answer = std::move(path); });
  qw::test::spin_until([&] { return answer.has_value(); });
  return answer.value_or("no answer");
}

void expect_leaves_other_windows_usable(const DialogSeen& seen) {
  EXPECT_FALSE(seen.modal);
  EXPECT_FALSE(seen.has_owner);
  EXPECT_FALSE(seen.grabs_input);
}

class FileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.dir("源码 项目, v1");
    tree_.file("源码 项目, v1/taken.docx", "earlier document");
    tree_.dir("empty");
  }
  qw::test::TempTree tree_;
  const fs::path root_ = tree_.root();
  const fs::path project_ = tree_.path("源码 项目, v1");
};

// The user opens `folder` and presses the dialog's Select button.
qwtest::DialogAction select_folder(const std::string& folder) {
  return [folder](GtkWidget* dialog) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder.c_str());
    qwtest::settle();
    qwtest::click(qwtest::button_for(dialog, GTK_RESPONSE_ACCEPT));
  };
}

TEST_F(FileDialogs, FolderPickerAnswersTheChosenFolderOrNothing) {
  // A name that is not UTF-8 cannot travel as the reply's text; another name in its
  // place would lead to some other folder, so it answers as nothing chosen.
  const std::string not_utf8 = tree_.path("latin1-\xe9t\xe9");
  tree_.dir("latin1-\xe9t\xe9");
  struct Case {
    std::string label;
    qwtest::DialogAction action;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"chosen", select_folder(project_.string()), project_.string()},
      {"cancelled", cancel_with_escape, std::nullopt},
      {"name that is not UTF-8", select_folder(not_utf8), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<std::string> picked = "not called";
    const auto seen = qwtest::drive_dialogs(
        [&] { picked = picked_folder(); }, {c.action});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "选择源码目录");
    EXPECT_EQ(seen[0].action, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    EXPECT_TRUE(seen[0].filters.empty());
    expect_leaves_other_windows_usable(seen[0]);
    EXPECT_EQ(picked, c.expected);
  }
}

// Not the Recent view, where a typed path does nothing: the folder picked last while it
// is one, else the home folder, for both dialogs.
TEST_F(FileDialogs, DialogsOpenInTheFolderPickedLastOrAtHome) {
  const std::string home = g_get_home_dir();
  const std::string picked = tree_.path("picked");
  tree_.dir("picked");
  auto shown_folder = [](const std::function<void()>& pick) {
    const auto seen = qwtest::drive_dialogs(pick, {cancel_with_escape});
    return seen.size() == 1 ? seen[0].current_folder : "no dialog";
  };
  const auto seen = qwtest::drive_dialogs([] { picked_folder(); }, {select_folder(picked)});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(shown_folder([] { picked_folder(); }), picked);
  EXPECT_EQ(shown_folder([] { picked_save_path("code.docx", std::nullopt); }), picked);
  fs::remove(picked);
  EXPECT_EQ(shown_folder([] { picked_folder(); }), home);
  EXPECT_EQ(shown_folder([] { picked_save_path("code.docx", "   "); }), home);
}

TEST_F(FileDialogs, MainWindowTakesClicksWhileADialogIsOpen) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* button = gtk_button_new_with_label("browse");
  gtk_container_add(GTK_CONTAINER(window), button);
  // Beside the dialog, which opens at the top left corner with no window manager.
  gtk_window_move(GTK_WINDOW(window), 1150, 950);
  gtk_widget_show_all(window);
  int clicks = 0;
  g_signal_connect_swapped(button, "clicked", G_CALLBACK(+[](int* n) { ++*n; }), &clicks);
  qwtest::settle();

  int clicks_while_open = -1;
  const auto seen = qwtest::drive_dialogs([] { picked_folder(); },
                                          {[&](GtkWidget* dialog) {
                                            qwtest::click(button);
                                            clicks_while_open = clicks;
                                            cancel_with_escape(dialog);
                                          }});
  gtk_widget_destroy(window);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(clicks_while_open, 1);
}

struct SaveCase {
  std::string label;
  std::string default_name;
  std::string folder;  // relative to the fixture root: the start folder, and the answer's
  std::vector<qwtest::DialogAction> actions;
  std::optional<std::string> expected;  // file name chosen in that folder
  std::vector<std::string> names_shown;
};

TEST_F(FileDialogs, SaveDialogOffersWordDocumentsAndAnswersTheChosenPath) {
  const std::string name = "软件V1.0程序鉴别材料.docx";
  const std::vector<SaveCase> cases = {
      {"proposed name accepted", name, "源码 项目, v1", {accept_with_return}, name, {name}},
      {"cancelled", name, "源码 项目, v1", {cancel_with_escape}, std::nullopt, {name}},
      {"typed without extension",
       name,
       "源码 项目, v1",
       {type_name("listing")},
       "listing.docx",
       {name}},
      // In an empty folder, where no listed file can fill in the name box.
      {"empty proposed name", "", "empty", {type_name("out.docx")}, "out.docx", {""}},
      // The short name was free but the full one is taken: the dialog comes back with the
      // full name, so the user is asked before an earlier document is replaced.
      {"typed short name of an existing file",
       name,
       "源码 项目, v1",
       {type_name("taken"), cancel_with_escape},
       std::nullopt,
       {name, "taken.docx"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<std::string> saved = "not called";
    const fs::path folder = root_ / c.folder;
    const std::optional<std::string> dir = folder.string();
    const auto seen = qwtest::drive_dialogs(
        [&] { saved = picked_save_path(c.default_name, dir); }, c.actions);
    ASSERT_EQ(seen.size(), c.names_shown.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].title, "保存 Word 文档");
      EXPECT_EQ(seen[i].action, GTK_FILE_CHOOSER_ACTION_SAVE);
      ASSERT_EQ(seen[i].filters.size(), 1u);
      EXPECT_EQ(seen[i].filters[0].name, "Word document");
      EXPECT_EQ(seen[i].filters[0].patterns, std::vector<std::string>{"*.docx"});
      EXPECT_EQ(seen[i].current_name, c.names_shown[i]);
      EXPECT_EQ(seen[i].current_folder, folder.string());
      EXPECT_TRUE(seen[i].confirms_overwrite);
      expect_leaves_other_windows_usable(seen[i]);
    }
    if (c.expected) {
      EXPECT_EQ(saved, (folder / *c.expected).string());
    } else {
      EXPECT_EQ(saved, std::nullopt);
    }
  }
}

TEST_F(FileDialogs, SaveDialogWithoutAUsableStartFolderStillOpens) {
  // Run from the fixture root, so that a folder taken from a blank or missing value
  // would show up as the project folder or fail.
  const fs::path before = fs::current_path();
  fs::current_path(project_);
  const std::vector<std::optional<std::string>> no_start = {std::nullopt, "", "   ", "\u3000",
                                                            (root_ / "no such folder").string()};
  for (const auto& dir : no_start) {
    SCOPED_TRACE(dir.value_or("<null>"));
    std::optional<std::string> saved;
    const auto seen = qwtest::drive_dialogs(
        [&] { saved = picked_save_path("code.docx", dir); },
        {accept_with_return});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "保存 Word 文档");
    EXPECT_EQ(seen[0].current_name, "code.docx");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(fs::path(*saved).filename(), "code.docx");
    EXPECT_EQ(fs::path(seen[0].current_folder) / "code.docx", fs::path(*saved));
  }
  fs::current_path(before);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "these tests need a display\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
