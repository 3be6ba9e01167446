#pragma once
// The commands whose bodies need the platform (dialogs, printing, the file manager).

#include <span>

#include "core/dispatcher.h"

namespace qw::linux_host {

std::span<const CommandRow> platform_commands();

}  // namespace qw::linux_host
