#pragma once
// The compiled-in front end: each file of the built page stored as a Brotli stream,
// looked up by its path from the site root ("/index.html").

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/host_error.h"

namespace qw {

struct Asset {
  std::string_view path;
  std::span<const std::uint8_t> stored;  // Brotli stream of the file's bytes
};

struct AssetTable {
  std::span<const Asset> assets;
  // Script-source expressions for a content security policy ('sha256-…'). The policy
  // served with the assets names none: the page has no inline script.
  std::vector<std::string> script_hashes;
  // Per-page additions to script_hashes, keyed by page path; empty for this front end.
  std::map<std::string, std::vector<std::string>, std::less<>> page_hashes;
};

// Exact, case-sensitive lookup by path; nullptr when the table has no such asset.
const Asset* find_asset(const AssetTable& table, std::string_view path);

// The file's plain bytes, decompressed now: assets stay compressed until served.
Result<std::string> asset_content(const Asset& asset);

// Script hashes that apply to the page at `path`: the table's own plus the page's.
std::vector<std::string> script_hashes_for_page(const AssetTable& table, std::string_view path);

}  // namespace qw
