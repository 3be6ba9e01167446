/*
 * Keeps a single set of host extensions in a function-local static, replaced whole by install and
 * read by reference.
 */
#include "linux/host_extensions.h"

namespace qw::linux_host {
namespace {

HostExtensions& installed() {
  static HostExtensions extensions;
  return extensions;
}

}  // namespace

void install_host_extensions(HostExtensions extensions) { installed() = extensions; }

const HostExtensions& host_extensions() { return installed(); }

}  // namespace qw::linux_host
