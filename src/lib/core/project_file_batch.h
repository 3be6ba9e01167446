#pragma once
// read_project_files: many files of one project root in one call, each answered exactly
// as read_project_file answers it alone, with the root resolved once for all of them.

#include <cstdint>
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
// is its answer; the batch itself fails only where no file could be answered, or where
// the run's root (`root_identity`, as open_run_root takes it) was replaced before or
// while it was read. No file is read past `max_file_size` (the run's bound) and the
// files carried hold at most `byte_budget` bytes between them: a file that the budget
// left can no longer carry (it grew since it was listed) is answered NotCarried, and the
// files after it are still read.
Result<reply::FileReadings> read_project_files(const std::string& root, const std::vector<FileToRead>& files,
                                               const std::optional<std::string>& root_identity = std::nullopt,
                                               const std::optional<std::uint64_t>& max_file_size = std::nullopt,
                                               const std::optional<std::uint64_t>& byte_budget = std::nullopt);

}  // namespace qw
