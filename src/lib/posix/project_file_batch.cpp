#include "core/project_file_batch.h"

#include "posix/canonical_path.h"
#include "posix/project_file_reading.h"

namespace qw {

Result<reply::FileReadings> read_project_files(const std::string& root, const std::vector<FileToRead>& files) {
  using Bytes = std::vector<std::uint8_t>;
  const auto opened_root = open_canonical(root);
  reply::FileReadings readings;
  readings.reserve(files.size());
  for (const FileToRead& file : files) {
    if (!file.ok()) {
      readings.push_back(Result<Bytes>::failure(file.error()));
      continue;
    }
    const auto& [path, raw_path] = file.value();
    // A lone read refuses a NUL before it looks at the root.
    if (holds_nul(raw_path ? *raw_path : path)) {
      readings.push_back(Result<Bytes>::failure(std::string(nul_in_path_text)));
    } else if (!opened_root.ok()) {
      readings.push_back(Result<Bytes>::failure(opened_root.error()));
    } else {
      readings.push_back(read_project_file_in(opened_root.value(), path, raw_path));
    }
  }
  return readings;
}

}  // namespace qw
