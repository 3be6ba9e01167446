/*
 * Checks that an output file name is one plain path component and joins it to a directory with a
 * single slash.
 */
#include "core/output_files.h"

namespace qw {

namespace {

bool starts_with_drive(const std::string& name) {
  if (name.size() < 2 || name[1] != ':') return false;
  const char c = name[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

Result<std::string> check_output_file_name(const std::string& name) {
  // A drive prefix such as "C:report.pdf" is refused, as is any slash or backslash.
  const bool refused = name.empty() || name == "." || name == ".." ||
                       name.find_first_of("/\\") != std::string::npos || starts_with_drive(name);
  if (refused) return Result<std::string>::failure(invalid_file_name_text + name);
  return name;
}

std::string join_output_path(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

}  // namespace qw
