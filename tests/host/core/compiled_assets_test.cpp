/*
 * Checks the assets built into the program and the small services around them. The asset table
 * must hold every file under the build's dist folder, under its path from that folder, stored
 * compressed and decompressing to the same bytes. The page must name its script and style sheets
 * by those paths, and the table's one script hash must match the served script. Other tests pin
 * exact path lookup, brotli's refusal of damaged input, the MIME type per path, which app
 * addresses map to assets, and the main window and version in the application context.
 */
#include "config/compiled_assets.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "config/application_context.h"
#include "core/app_origin.h"
#include "core/asset_table.h"
#include "core/brotli_decode.h"
#include "core/mime_type.h"

namespace qw {
namespace {

// Reads the whole file as bytes with no newline translation, so it can be compared byte for byte
// with decompressed asset content.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Builds a Content Security Policy hash source: the SHA-256 digest of the script's bytes, base64
// encoded and written as 'sha256-…' inside single quotes.
std::string script_hash(const std::string& script) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(script.data()), static_cast<gssize>(script.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, length);
  std::string hash = "'sha256-" + std::string(base64) + "'";
  g_free(base64);
  return hash;
}

TEST(CompiledAssets, EachAssetDecompressesToTheBuiltFile) {
  const AssetTable table = config::compiled_asset_table();
  // The script, its style sheet, the page, and the print's code faces with their style
  // sheet (how many faces depends on the installed code face).
  std::vector<std::string> expected;
  // Every regular file under the dist folder, at any depth, as its path from that folder with a
  // leading slash, such as /assets/code-face-1.otf.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(QW_DIST_DIR)) {
    if (entry.is_regular_file()) expected.push_back("/" + std::filesystem::relative(entry.path(), QW_DIST_DIR).string());
  }
  // Sorted because the table's paths are compared with this list as a whole vector, so the table
  // must hold its assets in this same order.
  std::sort(expected.begin(), expected.end());
  // These files must be present whatever else the build made; the number of code faces can vary,
  // so only the first face is named.
  for (const char* path : {"/assets/index-Bp4I8PQm.js", "/assets/index-C0D_LHXN.css", "/assets/code-faces.css",
                           "/assets/code-face-1.otf", "/index.html"}) {
    EXPECT_NE(std::find(expected.begin(), expected.end(), path), expected.end()) << path;
  }
  std::vector<std::string> paths;
  for (const Asset& asset : table.assets) {
    paths.emplace_back(asset.path);
    auto content = asset_content(asset);
    ASSERT_TRUE(content.ok()) << asset.path << ": " << content.error();
    EXPECT_EQ(content.value(), read_file(QW_DIST_DIR + std::string(asset.path))) << asset.path;
    // Stored compressed, not as plain bytes.
    EXPECT_NE(std::string(asset.stored.begin(), asset.stored.end()), content.value()) << asset.path;
  }
  // No asset may be missing or extra, and their order must match the sorted file list.
  EXPECT_EQ(paths, expected);
}

TEST(CompiledAssets, ThePageReferencesItsCompanionsByTheirTableNames) {
  const AssetTable table = config::compiled_asset_table();
  auto page = asset_content(*find_asset(table, "/index.html"));
  ASSERT_TRUE(page.ok());
  EXPECT_NE(page.value().find(R"(<script type="module" crossorigin src="./assets/index-Bp4I8PQm.js">)"),
            std::string::npos);
  EXPECT_NE(page.value().find(R"(href="./assets/index-C0D_LHXN.css")"), std::string::npos);
  EXPECT_NE(page.value().find(R"(href="./assets/code-faces.css")"), std::string::npos);
  EXPECT_NE(page.value().find(R"(<div id="app"></div>)"), std::string::npos);
}

TEST(CompiledAssets, TheScriptHashIsTheSha256OfTheServedScript) {
  const AssetTable table = config::compiled_asset_table();
  auto script = asset_content(*find_asset(table, "/assets/index-Bp4I8PQm.js"));
  ASSERT_TRUE(script.ok());
  ASSERT_EQ(table.script_hashes.size(), 1u);
  // 53 characters: 8 for the opening 'sha256-, 44 of base64 for a 32-byte digest, and 1 for the
  // closing quote.
  EXPECT_EQ(table.script_hashes[0].size(), 53u);
  EXPECT_EQ(table.script_hashes[0], script_hash(script.value()));
  EXPECT_EQ(script_hashes_for_page(table, "/index.html"), table.script_hashes);
  EXPECT_TRUE(table.page_hashes.empty());
}

TEST(CompiledAssets, LookupIsExact) {
  const AssetTable table = config::compiled_asset_table();
  // Lookup does no normalizing: no slash is added, case is not folded, a trailing slash is not
  // stripped, and neither an empty path nor a bare folder matches.
  for (std::string_view missing : {"index.html", "/INDEX.html", "/index.html/", "/assets/", "", "/"}) {
    EXPECT_EQ(find_asset(table, missing), nullptr) << missing;
  }
}

TEST(BrotliDecode, RefusesDamagedStreams) {
  const Asset& first = config::compiled_asset_table().assets.front();
  const std::vector<std::uint8_t> stored(first.stored.begin(), first.stored.end());
  // Dropping the last byte and adding one zero byte after the end must each fail; only the exact
  // stream decodes.
  const std::vector<std::uint8_t> truncated(stored.begin(), stored.end() - 1);
  std::vector<std::uint8_t> trailing = stored;
  trailing.push_back(0);
  EXPECT_FALSE(brotli_decompress(truncated).ok());
  EXPECT_FALSE(brotli_decompress(trailing).ok());
  EXPECT_TRUE(brotli_decompress(stored).ok());
}

TEST(MimeType, EveryServedFileCarriesItsType) {
  // An extension counts only in the last path segment and only after a non-empty name, so
  // /assets/.js and /assets.js/readme both fall back to application/octet-stream.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-Bp4I8PQm.js", "text/javascript"},
      {"/assets/index-C0D_LHXN.css", "text/css"},
      {"/assets/logo.svg", "image/svg+xml"},
      {"/assets/code-face-1.otf", "font/otf"},
      {"/assets/.js", "application/octet-stream"},
      {"/assets.js/readme", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(mime_type_for_path(path), type) << path;
}

TEST(AppOrigin, OnlyTheAppsOwnAddressesCount) {
  // Only the quirewise scheme with host exactly app and a path counts; query and fragment are
  // dropped from the path, and any other scheme or host, or a bare origin, gives an empty path.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"quirewise://app/index.html", "/index.html"},
      {"quirewise://app/assets/index-Bp4I8PQm.js?v=1#top", "/assets/index-Bp4I8PQm.js"},
      {"quirewise://app.example/index.html", ""},
      {"quirewise://other/index.html", ""},
      {"quirewise://app", ""},
      {"https://app/index.html", ""},
      {"file:///etc/passwd", ""},
      {"about:blank", ""},
  };
  for (const auto& [uri, path] : cases) {
    EXPECT_EQ(is_app_uri(uri), !path.empty()) << uri;
    EXPECT_EQ(app_uri_asset_path(uri), path) << uri;
  }
  EXPECT_EQ(app_uri_for_asset("/index.html"), "quirewise://app/index.html");
}

TEST(ApplicationContext, HoldsTheOneMainWindow) {
  const config::ApplicationContext context = config::create_application_context(config::compiled_asset_table());
  ASSERT_EQ(context.windows.size(), 1u);
  const auto& window = context.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "quirewise");
  EXPECT_EQ(window.page, "/index.html");
  EXPECT_EQ(std::pair(window.width, window.height), std::pair(740.0, 640.0));
  EXPECT_EQ(std::pair(window.min_width, window.min_height), std::pair(680.0, 600.0));
  EXPECT_TRUE(window.resizable);
  EXPECT_EQ(context.identity.identifier, "com.halvorn.quirewise");
  EXPECT_EQ(context.identity.version, QW_PROJECT_VERSION);
  const config::SemanticVersion project = config::parse_semantic_version(QW_PROJECT_VERSION);
  EXPECT_EQ(std::tuple(context.package_version.major, context.package_version.minor, context.package_version.patch),
            std::tuple(project.major, project.minor, project.patch));
  EXPECT_NE(find_asset(context.assets, window.page), nullptr);
  EXPECT_FALSE(context.window_icon_png.empty());
}

TEST(ApplicationContext, VersionTextMustBeThreeNumbers) {
  EXPECT_EQ(config::parse_semantic_version("0.1.1").minor, 1u);
  EXPECT_EQ(config::parse_semantic_version("10.20.30").major, 10u);
  // Each throws std::logic_error: two or four parts, a leading zero, a non-digit, an empty string,
  // an empty part, or a minus sign.
  for (std::string_view bad : {"0.1", "0.1.1.0", "01.1.1", "0.1.x", "", "0..1", "-1.0.0"}) {
    EXPECT_THROW(config::parse_semantic_version(bad), std::logic_error) << bad;
  }
}

}  // namespace
}  // namespace qw
