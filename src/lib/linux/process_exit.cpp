#include "linux/process_exit.h"

#include <cstdio>
#include <cstdlib>

#include "linux/pdf_export_command.h"

namespace qw::linux_host {

void exit_after_window_closed() {
  remove_unfinished_export_files();
  std::fflush(nullptr);
  // Not exit(): the destructors it would run race the export threads still at work.
  std::_Exit(0);
}

}  // namespace qw::linux_host
