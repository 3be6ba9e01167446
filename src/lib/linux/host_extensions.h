#pragma once
// What a build of the host may add to the application: the shipped one adds nothing;
// the automation build, which the end-to-end tests and benchmarks start, lets WebDriver
// drive the window and adds the benchmarks' byte sources.

#include <webkit2/webkit2.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/application_context.h"
#include "core/dispatcher.h"
#include "linux/host_window.h"

namespace qw::linux_host {

struct HostExtensions {
  // The web views say they are driven by automation.
  bool controlled_by_automation = false;
  // Commands tried after the host's own.
  std::span<const CommandRow> commands;
  // Content for an app address's path, tried before the compiled-in assets.
  std::optional<std::string> (*asset)(std::string_view path) = nullptr;
  // Called for every window once it is open.
  void (*window_opened)(WebKitWebContext*, const config::ApplicationContext&, HostWindow&) = nullptr;
};

// Set once by the process entry, before anything reads them.
void install_host_extensions(HostExtensions extensions);
const HostExtensions& host_extensions();

}  // namespace qw::linux_host
