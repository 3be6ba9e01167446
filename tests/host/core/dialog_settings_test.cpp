#include "core/dialog_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using qw::dialogs::start_folder_for;
using qw::dialogs::with_default_extension;

struct StartFolderCase {
  std::optional<std::string> default_dir;
  std::optional<std::string> expected;
};

TEST(SaveDialogStartFolder, OnlyTextWithAVisibleCharacterNamesAFolder) {
  const std::vector<StartFolderCase> cases = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\u3000", std::nullopt},                               // ideographic space
      {"\t\n\v\f\r \u0085\u00a0\u2007\u2029", std::nullopt},  // the other White_Space kinds
      {"\u200b", "\u200b"},                                   // zero width space is not White_Space
      {"/home/u/proj", "/home/u/proj"},
      {" /home/u/proj ", " /home/u/proj "},  // kept exactly, blanks and all
      {"\u3000x", "\u3000x"},
      {std::string("\xff"), std::string("\xff")},          // stray byte counts as a character
      {std::string("\xe3\x80"), std::string("\xe3\x80")},  // cut-off ideographic space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(start_folder_for(c.default_dir), c.expected) << c.default_dir.value_or("<null>");
  }
}

struct ExtensionCase {
  std::string chosen;
  std::string expected;
};

TEST(SaveDialogDefaultExtension, AddedOnlyToANameWithoutOne) {
  const std::vector<ExtensionCase> cases = {
      {"/home/u/listing", "/home/u/listing.docx"},
      {"/home/u/listing.docx", "/home/u/listing.docx"},
      {"/home/u/listing.pdf", "/home/u/listing.pdf"},
      {"/home/u/v1.2/listing", "/home/u/v1.2/listing.docx"},  // dot in a folder name
      {"/home/u/.listing", "/home/u/.listing.docx"},          // hidden name, no extension
      {"/home/u/软件 V1.0程序鉴别材料", "/home/u/软件 V1.0程序鉴别材料"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(with_default_extension(c.chosen, "docx"), c.expected) << c.chosen;
  }
}

}  // namespace
