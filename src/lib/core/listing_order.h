#pragma once
// The two orders of a listing: entries of one directory by name, files by path.
// Both compare bytes as unsigned values (code-point order for UTF-8) and are stable,
// so the listing never depends on the order in which readdir reports entries.

#include <vector>

#include "core/listing_records.h"

namespace qw {

void sort_directory_entries(std::vector<DirectoryEntry>& entries);
void sort_project_files(std::vector<ProjectFile>& files);

}  // namespace qw
