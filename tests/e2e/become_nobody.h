#pragma once
// For the helpers that act as another user in the end-to-end tests: started as root,
// they become nobody first, so that what they do is what another user could do.

#include <grp.h>
#include <unistd.h>

#include <cstdio>

namespace qw::test {

constexpr uid_t nobody = 65534;

// Whether the process is nobody now; where it cannot become nobody, says why on stderr,
// and the helper ends with 3.
inline bool become_nobody(const char* helper) {
  if (::geteuid() != 0) {
    std::fprintf(stderr, "%s: only root can become another user here\n", helper);
    return false;
  }
  if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
    std::fprintf(stderr, "%s: becoming nobody failed\n", helper);
    return false;
  }
  return true;
}

}  // namespace qw::test
