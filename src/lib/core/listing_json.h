#pragma once
// The JSON text of a listing reply: members in record order, no white space.

#include <string>

#include "core/listing_records.h"

namespace qw {

std::string write_project_listing_json(const ProjectListing& listing);

void write_files_member_json(std::string& out, const std::vector<ProjectFile>& files);
void write_errors_member_json(std::string& out, const std::vector<ListingError>& errors);
void write_project_file_json(std::string& out, const ProjectFile& file);
void write_listing_error_json(std::string& out, const ListingError& error);

}  // namespace qw
