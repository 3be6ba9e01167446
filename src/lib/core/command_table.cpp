// The portable commands: one row each (see core/dispatcher.h for the row's parts).
#include "core/dispatcher.h"
#include "core/listing_json.h"
#include "core/output_files.h"
#include "core/project_file_batch.h"
#include "core/project_file_reading.h"
#include "core/project_listing.h"

namespace qw {

// Every row is pooled, so each call is queued under the text of its first argument. That is the
// root for listing and reading, and the path or directory for saving. read_project_files reads
// each element of "files" as the arguments of a read_project_file call, so an element's refusal is
// worded as that command's own.
std::span<const CommandRow> portable_commands() {
  // Built once, on the first call, and kept for the whole process, so the returned span stays
  // valid.
  static const std::vector<CommandRow> rows = {
      pooled_command<project_listing_reply, reply::json_text_reply, arg::String<"root">>("list_project_files"),
      pooled_command<read_project_file, reply::byte_array_reply, arg::String<"root">, arg::String<"path">,
                     arg::OptionalBase64<"rawPath">, arg::OptionalString<"rootIdentity">,
                     arg::OptionalCount<"maxFileSize">>("read_project_file"),
      pooled_command<read_project_files, reply::file_readings_reply, arg::String<"root">,
                     arg::Each<"files", "read_project_file", arg::String<"path">, arg::OptionalBase64<"rawPath">>,
                     arg::OptionalString<"rootIdentity">, arg::OptionalCount<"maxFileSize">,
                     arg::OptionalCount<"byteBudget">>("read_project_files"),
      pooled_command<save_output_file, reply::null_reply, arg::String<"path">, arg::Bytes<"bytes">>(
          "save_output_file"),
      pooled_command<save_output_file_in_directory, reply::string_reply, arg::String<"directory">,
                     arg::String<"fileName">, arg::Bytes<"bytes">>("save_output_file_in_directory"),
  };
  return rows;
}

}  // namespace qw
