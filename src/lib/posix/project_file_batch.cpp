#include "core/project_file_batch.h"

#include <algorithm>

#include "posix/canonical_path.h"
#include "posix/project_file_reading.h"

namespace qw {

Result<reply::FileReadings> read_project_files(const std::string& root, const std::vector<FileToRead>& files,
                                               const std::optional<std::string>& root_identity,
                                               const std::optional<std::uint64_t>& max_file_size,
                                               const std::optional<std::uint64_t>& byte_budget) {
  const auto opened_root = open_run_root(root, root_identity);
  if (root_identity && !opened_root.ok()) return Result<reply::FileReadings>::failure(opened_root.error());
  const std::uint64_t file_size = readable_bound(max_file_size);
  // A reply never carries more than one file at the bound could be.
  std::uint64_t left = std::min(byte_budget.value_or(max_readable_file_bytes), max_readable_file_bytes);
  reply::FileReadings readings;
  readings.reserve(files.size());
  for (const FileToRead& file : files) {
    if (!file.ok()) {
      readings.emplace_back(file.error());
      continue;
    }
    const auto& [path, raw_path] = file.value();
    // A lone read refuses a NUL before it looks at the root.
    if (holds_nul(raw_path ? *raw_path : path)) {
      readings.emplace_back(std::string(nul_in_path_text));
    } else if (!opened_root.ok()) {
      readings.emplace_back(opened_root.error());
    } else {
      readings.push_back(read_project_file_in(opened_root.value(), path, raw_path, {file_size, std::min(left, file_size)}));
      if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&readings.back())) left -= bytes->size();
    }
  }
  // Replaced while the batch was read: what was read may be the other object's.
  if (root_identity) {
    auto still = open_run_root(root, root_identity);
    if (!still.ok()) return Result<reply::FileReadings>::failure(still.error());
  }
  return readings;
}

}  // namespace qw
