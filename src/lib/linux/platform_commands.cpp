// One row per platform command (see core/dispatcher.h for the row's parts).
#include "linux/platform_commands.h"

#include "linux/pdf_export_command.h"

namespace qw::linux_host {

std::span<const CommandRow> platform_commands() {
  static const std::vector<CommandRow> rows = {
      task_command<save_pdf_in_directory, reply::string_reply, arg::CallingWindow, arg::String<"directory">,
                   arg::String<"fileName">>("save_pdf_in_directory"),
  };
  return rows;
}

}  // namespace qw::linux_host
