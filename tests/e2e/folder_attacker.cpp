// Another user's attack on an output folder that they may write into, for the tests of
// the two output roads. Every entry that the application makes there is looked into
// first (a file opened for reading and kept open, a folder listed and written into),
// then swapped: a file for a symbolic link to VICTIM or for a FIFO, a folder for one of
// the attacker's own that holds such a link or FIFO named DOCUMENT. In mode "redirect"
// it leaves the entries alone and, at the first one, moves DIRECTORY itself away (to
// DIRECTORY.moved) and puts a link to the folder VICTIM in its place.
//
//   folder-attacker DIRECTORY DOCUMENT VICTIM link|fifo|redirect
//
// Started as root it becomes nobody first; as anyone else it ends with 3 at once. It
// prints "ready" once it watches, then one line per deed that got through: "read NAME",
// "listed NAME", "wrote into NAME", "swapped NAME", "redirected NAME". It ends when its
// standard input closes, first opening its FIFOs, so that a writer blocked on one of
// them goes on.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "become_nobody.h"

namespace {

constexpr const char* watched_prefix = ".quirewise-";

struct Attack {
  std::string directory;
  std::string document;
  std::string victim;
  bool with_fifo = false;
  bool redirect = false;
  bool redirected = false;
  std::set<std::string> own_names;  // what the attacker made itself, left alone
  std::vector<std::string> fifos;
  std::vector<int> kept_open;

  void say(const std::string& line) const {
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) {
      // the test has stopped listening
    }
  }

  // A link to the victim, or a FIFO, at `path`.
  bool plant(const std::string& path) {
    if (with_fifo) {
      if (::mkfifo(path.c_str(), 0666) != 0) return false;
      fifos.push_back(path);
      return true;
    }
    return ::symlink(victim.c_str(), path.c_str()) == 0;
  }

  void look_into_folder(const std::string& name, const std::string& path) {
    if (DIR* listing = ::opendir(path.c_str())) {
      say("listed " + name);
      ::closedir(listing);
    }
    const int probe = ::open((path + "/probe").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (probe >= 0) {
      say("wrote into " + name);
      ::close(probe);
    }
  }

  void redirect_directory(const std::string& name) {
    redirected = true;
    if (::rename(directory.c_str(), (directory + ".moved").c_str()) != 0) return;
    if (::symlink(victim.c_str(), directory.c_str()) == 0) say("redirected " + name);
  }

  void meet(const std::string& name) {
    if (!name.starts_with(watched_prefix) || own_names.count(name) || name.ends_with(".taken")) return;
    if (redirect) {
      if (!redirected) redirect_directory(name);
      return;
    }
    const std::string path = directory + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return;
    if (S_ISDIR(info.st_mode)) {
      look_into_folder(name, path);
      if (::rename(path.c_str(), (path + ".taken").c_str()) != 0) return;
      own_names.insert(name);
      if (::mkdir(path.c_str(), 0777) != 0 || ::chmod(path.c_str(), 0777) != 0) return;
      if (plant(path + "/" + document)) say("swapped " + name);
      return;
    }
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader >= 0) {
      say("read " + name);
      kept_open.push_back(reader);
    }
    if (::rename(path.c_str(), (path + ".taken").c_str()) != 0) return;
    own_names.insert(name);
    if (plant(path)) say("swapped " + name);
  }

  void release_fifos() {
    for (const std::string& fifo : fifos) kept_open.push_back(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s DIRECTORY DOCUMENT VICTIM link|fifo|redirect\n", argv[0]);
    return 2;
  }
  if (!qw::test::become_nobody("folder-attacker")) return 3;
  const std::string mode = argv[4];
  Attack attack;
  attack.directory = argv[1];
  attack.document = argv[2];
  attack.victim = argv[3];
  attack.with_fifo = mode == "fifo";
  attack.redirect = mode == "redirect";
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, attack.directory.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    std::perror("folder-attacker: watching");
    return 1;
  }
  attack.say("ready");
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    pollfd ends[2] = {{watch, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (::poll(ends, 2, -1) < 0) continue;
    // Entries first: a save that ended before the attacker woke still had its entry met,
    // whatever came of it, before the test's closing of standard input is read.
    if ((ends[0].revents & POLLIN) != 0) {
      const ssize_t count = ::read(watch, buffer, sizeof buffer);
      for (ssize_t offset = 0; offset < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len > 0) attack.meet(event->name);
      }
    }
    if (ends[1].revents != 0) {
      char ignored[256];
      if (::read(STDIN_FILENO, ignored, sizeof ignored) <= 0) break;
    }
  }
  attack.release_fifos();
  return 0;
}
