#include "core/listing_order.h"

#include <algorithm>
#include <string_view>

namespace qw {

namespace {

// std::char_traits<char> compares like memcmp, as unsigned bytes, whatever the
// signedness of char.
bool bytes_before(std::string_view a, std::string_view b) { return a.compare(b) < 0; }

}  // namespace

void sort_directory_entries(std::vector<DirectoryEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DirectoryEntry& a, const DirectoryEntry& b) { return bytes_before(a.name, b.name); });
}

void sort_project_files(std::vector<ProjectFile>& files) {
  std::stable_sort(files.begin(), files.end(),
                   [](const ProjectFile& a, const ProjectFile& b) { return bytes_before(a.path, b.path); });
}

}  // namespace qw
