// private-network RESOLV_CONF COMMAND [ARG...]: runs COMMAND in a network namespace of
// its own, where only the loopback interface exists, and with RESOLV_CONF in place of
// /etc/resolv.conf, so that every name lookup of the command goes to a resolver the
// test runs itself and nothing leaves the machine. Needs CAP_SYS_ADMIN; exit code 77
// where the namespaces cannot be made.
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int cannot_isolate = 77;

// Brings the loopback interface up, with a second loopback address: name lookups that
// ask only for the address families in use (GLib's do) skip the resolver where no
// address but 127.0.0.1 exists.
bool bring_loopback_up() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags |= IFF_UP;
  up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  ifreq alias{};
  std::strncpy(alias.ifr_name, "lo:1", IFNAMSIZ - 1);
  auto* address = reinterpret_cast<sockaddr_in*>(&alias.ifr_addr);
  address->sin_family = AF_INET;
  address->sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1);
  up = up && ::ioctl(fd, SIOCSIFADDR, &alias) == 0;
  ::close(fd);
  return up;
}

int fail(const char* step) {
  std::fprintf(stderr, "private-network: %s: %s\n", step, std::strerror(errno));
  return cannot_isolate;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: private-network RESOLV_CONF COMMAND [ARG...]\n");
    return 2;
  }
  if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) return fail("unshare");
  // Nothing mounted here reaches the rest of the machine.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return fail("private mounts");
  if (::mount(argv[1], "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) return fail("resolv.conf");
  if (!bring_loopback_up()) return fail("loopback");
  ::execvp(argv[2], argv + 2);
  std::fprintf(stderr, "private-network: %s: %s\n", argv[2], std::strerror(errno));
  return 127;
}
