/*
 * Builds the application context from compile-time constants: the product identity, the one main
 * window, the compiled asset table and the window icon. create_application_context copies them
 * into one value and parses the identity's version text. That parse throws std::logic_error unless
 * the text is exactly three dot-separated decimal numbers, so a bad build version fails at
 * start-up and not later.
 */
#include "application_context.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "compiled_assets.h"

namespace qw::config {
namespace {

// Its version text must pass parse_semantic_version, or create_application_context throws.
constexpr Identity identity = {
    .product_name = "quirewise",
    .version = QW_PROJECT_VERSION,  // project()'s VERSION in the top-level CMakeLists.txt
    .identifier = "com.halvorn.quirewise",
    .description = "Software copyright source extractor",
    .package_name = "quirewise",
};

constexpr WindowDefinition main_window = {
    .label = "main",
    .page = "/index.html",
    .title = identity.product_name,
    .width = 740,
    .height = 640,
    .min_width = 680,
    .min_height = 600,
};

}  // namespace

SemanticVersion parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  unsigned* parts[] = {&version.major, &version.minor, &version.patch};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  // Reads major, minor and patch in turn, and a dot must come before each part but the first.
  // "1.2" throws at the missing second dot, and "1.2.3-rc" throws because text is left at the end.
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != '.') throw std::logic_error("invalid version text: " + std::string(text));
      ++at;
    }
    // from_chars fails on an empty part, a sign or a number above unsigned's range, and each of
    // these throws.
    auto [next, error] = std::from_chars(at, end, *parts[i]);
    // Leading zeros are not allowed in a semantic version's numbers.
    if (error != std::errc() || (next - at > 1 && *at == '0')) {
      throw std::logic_error("invalid version text: " + std::string(text));
    }
    at = next;
  }
  if (at != end) throw std::logic_error("invalid version text: " + std::string(text));
  return version;
}

AssetTable compiled_asset_table() {
  AssetTable table;
  table.assets = compiled_assets();
  for (std::string_view hash : compiled_script_hashes()) table.script_hashes.emplace_back(hash);
  return table;
}

ApplicationContext create_application_context(AssetTable assets) {
  ApplicationContext context;
  context.identity = identity;
  context.windows = {main_window};
  context.assets = std::move(assets);
  context.window_icon_png = compiled_window_icon_png();
  context.package_version = parse_semantic_version(identity.version);
  return context;
}

}  // namespace qw::config
