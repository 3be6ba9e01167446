/*
 * Looks assets up by exact path with a linear scan and decompresses an asset's Brotli bytes only
 * when asked. It also joins the table-wide script hashes with those listed for one page.
 */
#include "core/asset_table.h"

#include "core/brotli_decode.h"

namespace qw {

const Asset* find_asset(const AssetTable& table, std::string_view path) {
  for (const Asset& asset : table.assets) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

Result<std::string> asset_content(const Asset& asset) { return brotli_decompress(asset.stored); }

std::vector<std::string> script_hashes_for_page(const AssetTable& table, std::string_view path) {
  // Table-wide hashes come first and the page's own follow; a page without an entry gets only the
  // table's.
  std::vector<std::string> hashes = table.script_hashes;
  if (auto page = table.page_hashes.find(path); page != table.page_hashes.end()) {
    hashes.insert(hashes.end(), page->second.begin(), page->second.end());
  }
  return hashes;
}

}  // namespace qw
