// One row per platform command (see core/dispatcher.h for the row's parts).
#include "linux/platform_commands.h"

namespace qw::linux_host {

std::span<const CommandRow> platform_commands() {
  static const std::vector<CommandRow> rows = {
  };
  return rows;
}

}  // namespace qw::linux_host
