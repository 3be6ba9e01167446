#pragma once
// The output-file commands: write a document to a path, or into a directory under a
// name that must be a single path component.

#include <cstdint>
#include <span>
#include <string>

#include "core/host_error.h"

namespace qw {

inline constexpr const char* invalid_file_name_text = "Invalid file name: ";

// The name itself, or the refusal: empty, ".", "..", holding "/" or a backslash, or
// starting with a drive letter and a colon.
Result<std::string> check_output_file_name(const std::string& name);

// `directory` and `name` joined with one "/" (none when `directory` is empty or ends
// with one).
std::string join_output_path(const std::string& directory, const std::string& name);

// The path a document named `file_name` takes in `directory`, with the directory and its
// missing parents created: the name test comes first, so a refused name touches no disk.
Result<std::string> prepare_output_in_directory(const std::string& directory, const std::string& file_name);

Result<Unit> save_output_file(const std::string& path, std::span<const std::uint8_t> bytes);

// Replies the joined path as written, neither canonical nor absolute.
Result<std::string> save_output_file_in_directory(const std::string& directory, const std::string& file_name,
                                                  std::span<const std::uint8_t> bytes);

}  // namespace qw
