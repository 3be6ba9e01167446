/*
 * Builds the compact JSON of a project listing: an object with files and errors arrays, each
 * record written by its own writer, plus rootIdentity when it is known. write_listing takes a byte
 * limit that write_array_member checks before each record, so an oversized text stops growing soon
 * after the limit. bounded_listing_reply lists the root with that bound, writes the text and
 * refuses it when it passed the bound, while write_project_listing_json passes SIZE_MAX.
 */
#include "core/listing_json.h"

#include <algorithm>
#include <cstdint>

#include "core/base64_text.h"
#include "core/json_text.h"

namespace qw {

namespace {

void append_key(std::string& out, const char* key) {
  json::append_string(out, key);
  out.push_back(':');
}

// Writes records until the text passes `limit`; the caller then refuses the text.
template <typename Record, typename WriteRecord>
void write_array_member(std::string& out, const char* key, const std::vector<Record>& records, WriteRecord write,
                        std::size_t limit) {
  append_key(out, key);
  out.push_back('[');
  // The limit is checked before each record, so the text can end up to one record past it. Text
  // longer than the limit is what marks the refusal, and the closing brackets are still written.
  for (std::size_t i = 0; i < records.size() && out.size() <= limit; ++i) {
    if (i > 0) out.push_back(',');
    write(out, records[i]);
  }
  out.push_back(']');
}

std::string write_listing(const ProjectListing& listing, std::size_t limit) {
  std::string out;
  // The estimate of 96 bytes per file only sizes the first allocation, capped at the limit.
  out.reserve(std::min(limit, 64 + listing.files.size() * 96));
  out.push_back('{');
  write_array_member(out, "files", listing.files, write_project_file_json, limit);
  out.push_back(',');
  write_array_member(out, "errors", listing.errors, write_listing_error_json, limit);
  // An empty identity means unknown, so the member is left out instead of being written as an
  // empty string.
  if (!listing.root_identity.empty()) {
    out.push_back(',');
    append_key(out, "rootIdentity");
    json::append_string(out, listing.root_identity);
  }
  out.push_back('}');
  return out;
}

}  // namespace

void write_project_file_json(std::string& out, const ProjectFile& file) {
  out.push_back('{');
  append_key(out, "path");
  json::append_string(out, file.path);
  out.push_back(',');
  append_key(out, "name");
  json::append_string(out, file.name);
  out.push_back(',');
  append_key(out, "extension");
  json::append_string(out, file.extension);
  out.push_back(',');
  append_key(out, "size");
  out += std::to_string(file.size);
  if (file.raw_path) {
    out.push_back(',');
    append_key(out, "rawPath");
    // The raw bytes need not be UTF-8, so they are sent as base64 text inside a JSON string.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.raw_path->data());
    json::append_string(out, base64_text({bytes, file.raw_path->size()}));
  }
  out.push_back('}');
}

void write_listing_error_json(std::string& out, const ListingError& error) {
  out.push_back('{');
  append_key(out, "path");
  json::append_string(out, error.path);
  out.push_back(',');
  append_key(out, "message");
  json::append_string(out, error.message);
  out.push_back(',');
  append_key(out, "kind");
  json::append_string(out, error.kind);
  out.push_back('}');
}

std::string write_project_listing_json(const ProjectListing& listing) { return write_listing(listing, SIZE_MAX); }

Result<std::string> bounded_listing_reply(const std::string& root, std::size_t bound) {
  std::string text;
  {
    auto listing = list_project_files(root, bound);
    if (!listing.ok()) return Result<std::string>::failure(listing.error());
    text = write_listing(listing.value(), bound);
  }
  // The records are let go before the text goes on: they must not outlive it, nor sit
  // in the heap when its free memory is given back.
  if (text.size() > bound) return Result<std::string>::failure(listing_too_large_text(bound));
  return text;
}

Result<std::string> project_listing_reply(const std::string& root) {
  return bounded_listing_reply(root, max_listing_reply_bytes);
}

}  // namespace qw
