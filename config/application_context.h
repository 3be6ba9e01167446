#pragma once
// The compiled-in application configuration: identity, the one window, the front end's
// assets and the window icon. Built once at start-up and only read afterwards.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/asset_table.h"

namespace qw::config {

struct SemanticVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
};

struct Identity {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view description;
  std::string_view package_name;
};

struct WindowDefinition {
  std::string_view label;
  std::string_view page;  // path of the asset the window opens
  std::string_view title;
  double width = 0;
  double height = 0;
  double min_width = 0;
  double min_height = 0;
  bool resizable = true;
  bool visible = true;
  bool zoom_hotkeys = false;
};

struct ApplicationContext {
  Identity identity;
  SemanticVersion package_version;
  std::vector<WindowDefinition> windows;  // the windows created when the application starts
  AssetTable assets;
  std::span<const std::uint8_t> window_icon_png;  // empty: the window has no icon of its own
};

// Throws std::logic_error when a compiled-in value fails its check.
ApplicationContext create_application_context(AssetTable assets);

// "0.1.1" → {0, 1, 1}; throws std::logic_error for anything else than three numbers.
SemanticVersion parse_semantic_version(std::string_view text);

}  // namespace qw::config
