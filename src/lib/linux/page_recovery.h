#pragma once
// When the web process of the window's page ends (a crash, the system's out-of-memory
// killer), the window would keep its last frame and ignore every click. Instead the
// calls the page was waiting for are answered with a failure, its dialogs closed, its
// prints ended, and the app's page is loaded again, marked so that it says once that its
// run was lost.

#include <string>

#include "linux/host_window.h"

namespace qw::linux_host {

inline constexpr const char* page_process_ended_text = "the page's web process ended before this call was answered";

// What the reloaded page's address ends with; the page looks for it (web/ui/interrupted-run.js).
inline constexpr const char* interrupted_page_mark = "#interrupted";

// Watches `window`'s web view; `page_uri` is the app page it loads again.
void recover_page_when_its_process_ends(HostWindow& window, std::string page_uri);

}  // namespace qw::linux_host
