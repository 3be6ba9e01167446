// What may happen to a project folder between a run's listing and its reads, for the
// tests of a run's reads. The moment the listing closes the project folder DIRECTORY:
// - "swap": another user who may write its parent moves it away (to DIRECTORY.moved)
//   and puts a link to the folder VICTIM in its place; with RESTORE_MS, that many ms
//   later they put the project back;
// - "grow": every file in it whose name starts with "grows" grows to SIZE bytes: by a
//   sparse end past 8 MiB, else by lines of text ("int grown_N;").
//
//   project-swapper swap DIRECTORY VICTIM [RESTORE_MS]
//   project-swapper grow DIRECTORY SIZE
//
// Started as root it becomes nobody first; as anyone else it ends with 3 at once. It
// prints "ready" once it watches, then "swapped", "restored" or "grew N" as it acts. It
// ends when its standard input closes.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "become_nobody.h"

namespace {

constexpr long sparse_beyond = 8L << 20;

void say(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) {
    // the test has stopped listening
  }
}

void grow_file(const std::string& path, long size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  if (size > sparse_beyond) {
    if (::ftruncate(fd, size) != 0) std::perror("project-swapper: growing");
  } else {
    // In one write, so that the file has grown by the time the run reads it.
    std::string lines;
    for (long n = 0, at = ::lseek(fd, 0, SEEK_END); at + static_cast<long>(lines.size()) < size; ++n) {
      lines += "int grown_" + std::to_string(n) + ";\n";
    }
    if (::write(fd, lines.data(), lines.size()) < 0) std::perror("project-swapper: growing");
  }
  ::close(fd);
}

int grow(const std::string& directory, long size) {
  DIR* listing = ::opendir(directory.c_str());
  if (!listing) return 0;
  int grown = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (!name.starts_with("grows")) continue;
    grow_file(directory + "/" + name, size);
    ++grown;
  }
  ::closedir(listing);
  return grown;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "swap" && (argc == 4 || argc == 5)) || (mode == "grow" && argc == 4))) {
    std::fprintf(stderr, "usage: %s swap DIRECTORY VICTIM [RESTORE_MS] | grow DIRECTORY SIZE\n", argv[0]);
    return 2;
  }
  if (!qw::test::become_nobody("project-swapper")) return 3;
  const std::string directory = argv[2];
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, directory.c_str(), IN_CLOSE_NOWRITE | IN_ONLYDIR) < 0) {
    std::perror("project-swapper: watching");
    return 1;
  }
  say("ready");
  bool done = false;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    pollfd ends[2] = {{watch, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (::poll(ends, 2, -1) < 0) continue;
    if ((ends[0].revents & POLLIN) != 0) {
      const ssize_t count = ::read(watch, buffer, sizeof buffer);
      bool closed = false;
      for (ssize_t offset = 0; offset < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        // The folder itself closed, not a file in it.
        if (event->len == 0 && (event->mask & IN_CLOSE_NOWRITE) != 0) closed = true;
      }
      if (closed && !done) {
        done = true;
        if (mode == "grow") {
          say("grew " + std::to_string(grow(directory, std::atol(argv[3]))));
        } else if (::rename(directory.c_str(), (directory + ".moved").c_str()) == 0 &&
                   ::symlink(argv[3], directory.c_str()) == 0) {
          say("swapped");
          if (argc == 5) {
            ::usleep(static_cast<useconds_t>(std::atol(argv[4]) * 1000));
            if (::unlink(directory.c_str()) == 0 && ::rename((directory + ".moved").c_str(), directory.c_str()) == 0) {
              say("restored");
            }
          }
        }
      }
    }
    if (ends[1].revents != 0) {
      char ignored[256];
      if (::read(STDIN_FILENO, ignored, sizeof ignored) <= 0) break;
    }
  }
  return 0;
}
