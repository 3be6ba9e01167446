#pragma once
// The JSON text of a listing reply: members in record order, no white space.

#include <cstddef>
#include <string>

#include "core/host_error.h"
#include "core/listing_records.h"
#include "core/project_listing.h"

namespace qw {

std::string write_project_listing_json(const ProjectListing& listing);

// The listing of `root` as JSON text, refused when the text would pass `bound` bytes.
Result<std::string> bounded_listing_reply(const std::string& root, std::size_t bound);

// list_project_files's reply: the same within max_listing_reply_bytes.
Result<std::string> project_listing_reply(const std::string& root);

void write_project_file_json(std::string& out, const ProjectFile& file);
void write_listing_error_json(std::string& out, const ListingError& error);

}  // namespace qw
