// One row per platform command (see core/dispatcher.h for the row's parts).
#include "linux/platform_commands.h"

#include "linux/file_dialogs.h"
#include "linux/file_manager_reveal.h"
#include "linux/pdf_export_command.h"

namespace qw::linux_host {

std::span<const CommandRow> platform_commands() {
  static const std::vector<CommandRow> rows = {
      inline_command<pick_project_directory, reply::optional_string_reply>(
          "pick_project_directory"),
      inline_command<pick_save_path, reply::optional_string_reply, arg::String<"defaultName">,
                     arg::OptionalString<"defaultDir">>("pick_save_path"),
      inline_command<open_output_directory, reply::null_reply, arg::String<"path">>(
          "open_output_directory"),
      task_command<save_pdf_in_directory, reply::string_reply, arg::CallingWindow, arg::String<"directory">,
                   arg::String<"fileName">>("save_pdf_in_directory"),
  };
  return rows;
}

}  // namespace qw::linux_host
