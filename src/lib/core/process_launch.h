#pragma once
// Starting a helper program by name, with its arguments as a list (no shell ever
// parses them), and waiting for it.

#include <string>
#include <vector>

#include "core/host_error.h"

namespace qw {

// Runs `program` (looked up on PATH) with `arguments`, inheriting the standard streams,
// environment and current directory, and waits for its end. Any exit status counts as
// success. Fails with "program not found" when PATH holds no such program, otherwise
// with the system's error text.
Result<Unit> run_program_and_wait(const std::string& program,
                                  const std::vector<std::string>& arguments);

}  // namespace qw
