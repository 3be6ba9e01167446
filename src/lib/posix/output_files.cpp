/*
 * Saves output either to an exact path or to a checked name inside a directory. Both ways make the
 * missing directories first, then write through write_file_replacing, so an earlier file is only
 * ever replaced whole.
 */
#include "core/output_files.h"

#include "posix/canonical_path.h"
#include "posix/file_replacement.h"

namespace qw {

Result<Unit> save_output_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  // Checked before any directory is made: a NUL in the last name alone would otherwise let the
  // parent be created for a path that is then refused.
  if (holds_nul(path)) return Result<Unit>::failure(std::string(nul_in_path_text));
  auto created = create_directory_all(parent_directory(path));
  if (!created.ok()) return created;
  return write_file_replacing(path, bytes);
}

Result<std::string> prepare_output_in_directory(const std::string& directory, const std::string& file_name) {
  auto name = check_output_file_name(file_name);
  if (!name.ok()) return name;
  std::string joined = join_output_path(directory, name.value());
  if (holds_nul(joined)) return Result<std::string>::failure(std::string(nul_in_path_text));
  auto created = create_directory_all(directory);
  if (!created.ok()) return Result<std::string>::failure(created.error());
  return joined;
}

Result<std::string> save_output_file_in_directory(const std::string& directory, const std::string& file_name,
                                                  std::span<const std::uint8_t> bytes) {
  auto target = prepare_output_in_directory(directory, file_name);
  if (!target.ok()) return target;
  auto written = write_file_replacing(target.value(), bytes);
  if (!written.ok()) return Result<std::string>::failure(written.error());
  // Hands back the joined path as it was built, not a canonical one.
  return target;
}

}  // namespace qw
