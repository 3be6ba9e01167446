// One row per platform command (see core/dispatcher.h for the row's parts).
#include "linux/platform_commands.h"

#include <memory>
#include <optional>
#include <string>

#include "linux/file_dialogs.h"
#include "linux/file_manager_reveal.h"
#include "linux/pdf_export_command.h"

namespace qw::linux_host {

namespace {

// A dialog's call: its arguments read here, its answer sent when the dialog closes.
DialogAnswer answer_for(CommandCall call) {
  auto owned = std::make_shared<CommandCall>(std::move(call));
  return [owned](std::optional<std::string> path) { answer_call(*owned, reply::optional_string_reply(path)); };
}

void run_pick_project_directory(CommandCall call) { pick_project_directory(answer_for(std::move(call))); }

void run_pick_save_path(CommandCall call) {
  auto values = read_arguments<arg::String<"defaultName">, arg::OptionalString<"defaultDir">>(call);
  if (!values.ok()) return reject_call(call, values.error());
  auto& [name, folder] = values.value();
  pick_save_path(std::move(name), std::move(folder), answer_for(std::move(call)));
}

}  // namespace

std::span<const CommandRow> platform_commands() {
  static const std::vector<CommandRow> rows = {
      {"pick_project_directory", &run_pick_project_directory},
      {"pick_save_path", &run_pick_save_path},
      // Its check stats the path and it waits for the file manager: both off the window.
      pooled_command<open_output_directory, reply::null_reply, arg::String<"path">>(
          "open_output_directory"),
      task_command<save_pdf_in_directory, reply::string_reply, arg::CallingWindow, arg::String<"directory">,
                   arg::String<"fileName">>("save_pdf_in_directory"),
  };
  return rows;
}

}  // namespace qw::linux_host
