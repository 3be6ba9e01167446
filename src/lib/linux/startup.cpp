/*
 * Starts the application. It installs the extensions, claims the main thread and builds the
 * application context on a thread with an 8 MiB stack, then initialises GTK and opens each
 * configured window before entering the main loop. Startup failures print to stderr and give code
 * 101: returned from run for most of them, but through _Exit when creating the context failed.
 * When gtk_main returns, the process ends through exit_after_window_closed.
 */
#include "linux/startup.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/application_context.h"
#include "config/compiled_assets.h"
#include "core/host_error.h"
#include "linux/app_window.h"
#include "linux/asset_scheme.h"
#include "linux/host_extensions.h"
#include "linux/main_thread.h"
#include "linux/own_thread.h"
#include "linux/process_exit.h"
#include "linux/recent_files.h"
#include "linux/session_bus.h"

namespace qw::linux_host {
namespace {

constexpr int startup_failure_code = 101;
// 8u << 20 is 8,388,608 bytes.
constexpr std::size_t context_thread_stack = 8u << 20;  // 8 MiB, whatever the environment says
constexpr const char* context_thread_name = "app-context";
constexpr const char* setup_failure_prefix = "Failed to setup app: ";

int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return startup_failure_code;
}

// Everything the running application holds; it lives until the process ends.
struct RunningApp {
  config::ApplicationContext context;
  WebKitWebContext* web_context = nullptr;
  std::vector<std::unique_ptr<HostWindow>> windows;
};

// Creates the windows of the configuration; an error text when one cannot be made.
std::optional<std::string> set_up(RunningApp& app) {
  app.web_context = webkit_web_context_get_default();
  register_asset_scheme(app.web_context, app.context.assets);
  for (const config::WindowDefinition& definition : app.context.windows) {
    auto window = open_window(app.context, definition, app.web_context);
    // Stops at the first window that cannot be opened; windows already opened stay in app.windows.
    if (!window.ok()) return window.error();
    // The hook sees each window after it opens and before it is stored.
    if (auto opened = host_extensions().window_opened) opened(app.web_context, app.context, *window.value());
    app.windows.push_back(std::move(window.value()));
  }
  return std::nullopt;
}

}  // namespace

int run(const HostExtensions& extensions) {
  install_host_extensions(extensions);
  claim_main_thread();
  AssetTable assets = config::compiled_asset_table();
  std::optional<config::ApplicationContext> context;
  const ThreadOutcome made = run_on_own_thread(context_thread_name, context_thread_stack, [&] {
    context.emplace(config::create_application_context(std::move(assets)));
  });
  if (made.end == ThreadOutcome::End::not_started) {
    return fail("unable to create thread with 8MiB stack: " + os_error_text(made.error_number));
  }
  if (made.end == ThreadOutcome::End::failed) {
    std::fprintf(stderr, "%s\n", made.message.c_str());
    // Only used to print the message; its return code is ignored in favour of the _Exit below.
    fail("the generated application context failed during its creation");
    std::fflush(stderr);
    std::_Exit(startup_failure_code);
  }

  // Done before gtk_init_check so that GTK's first use of GSettings already sees the chosen
  // backend.
  use_memory_settings_without_session_bus();
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = gdk_get_display_arg_name();
    return fail(std::string("error while building the application: cannot open display") +
                (display ? std::string(" ") + display : std::string()));
  }

  leave_recent_files_alone();
  close_on_termination_signals();
  // Static, so the context, web context and windows stay alive for the life of the process, as
  // RunningApp requires.
  static RunningApp app{std::move(*context), nullptr, {}};
  if (auto problem = set_up(app)) return fail(setup_failure_prefix + *problem);
  gtk_main();
  // Reached only if gtk_main returns.
  exit_after_window_closed();
}

// Prints the same message as a failed set_up in run, then ends at once. stderr is flushed first
// because _Exit flushes nothing.
void end_with_failed_setup(const std::string& problem) {
  fail(setup_failure_prefix + problem);
  std::fflush(stderr);
  std::_Exit(startup_failure_code);
}

}  // namespace qw::linux_host
