// The portable commands: one row each (see core/dispatcher.h for the row's parts).
#include "core/dispatcher.h"

namespace qw {

std::span<const CommandRow> portable_commands() {
  static const std::vector<CommandRow> rows = {
  };
  return rows;
}

}  // namespace qw
