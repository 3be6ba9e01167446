#pragma once
// What the folder picker and the save dialog are asked to show, and the two rules that
// turn the page's arguments into dialog settings.

#include <optional>
#include <string>
#include <string_view>

namespace qw::dialogs {

inline constexpr std::string_view project_directory_title = "选择源码目录";
inline constexpr std::string_view save_document_title = "保存 Word 文档";

struct FileType {
  std::string_view name;
  std::string_view extension;  // without the dot
};

// The save dialog's only file type; its extension is also the default extension.
inline constexpr FileType word_document = {"Word document", "docx"};

// True when `text` holds nothing but Unicode White_Space characters (or nothing at all).
// Bytes that are not valid UTF-8 count as ordinary characters.
bool is_blank(std::string_view text);

// The folder the save dialog opens in: `default_dir` exactly as given, unless it is
// absent or blank.
std::optional<std::string> start_folder_for(const std::optional<std::string>& default_dir);

// A chosen file name typed without an extension gets "." + `extension`, as a save
// dialog with a default extension does.
std::string with_default_extension(std::string path, std::string_view extension);

}  // namespace qw::dialogs
