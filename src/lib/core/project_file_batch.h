#pragma once
// read_project_files: many files of one project root in one call, each answered exactly
// as read_project_file answers it alone, with the root resolved once for all of them.

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/host_error.h"
#include "core/reply_forms.h"

namespace qw {

// One file of a batch: its `path` and `rawPath` as read_project_file reads them from
// its arguments, or the refusal that reading them gave.
using FileToRead = Result<std::tuple<std::string, std::optional<std::string>>>;

// Every file's bytes or error text, in the order asked. A refusal of a file's arguments
// is its answer; the batch itself fails only where no file could be answered.
Result<reply::FileReadings> read_project_files(const std::string& root, const std::vector<FileToRead>& files);

}  // namespace qw
