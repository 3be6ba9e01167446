#pragma once
// Another user at work on an output folder while a test saves into it: the
// folder-attacker helper, which looks into and swaps whatever the application makes
// there (see tests/e2e/folder_attacker.cpp).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace qw::test {

// Runs `work` while the attacker watches `directory`, planting links to `victim` (mode
// "link") or FIFOs (mode "fifo") under the name `document`; gives the attacker's lines
// after "ready", or nothing when it cannot run as another user here.
inline std::optional<std::vector<std::string>> under_attack(const std::string& directory, const std::string& document,
                                                            const std::string& victim, const std::string& mode,
                                                            const std::function<void()>& work) {
  int to_attacker[2], from_attacker[2];
  if (::pipe2(to_attacker, O_CLOEXEC) != 0 || ::pipe2(from_attacker, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_attacker[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_attacker[1], STDOUT_FILENO);
  const std::vector<std::string> args = {QW_FOLDER_ATTACKER, directory, document, victim, mode};
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t attacker = 0;
  const int spawned = posix_spawn(&attacker, QW_FOLDER_ATTACKER, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_attacker[0]);
  ::close(from_attacker[1]);
  std::string said;
  const auto read_until = [&](const std::string& end) {
    char buffer[4096];
    while (said.find(end) == std::string::npos) {
      const ssize_t count = ::read(from_attacker[0], buffer, sizeof buffer);
      if (count <= 0) return false;
      said.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
  };
  const bool ready = spawned == 0 && read_until("ready\n");
  if (ready) work();
  ::close(to_attacker[1]);
  if (ready) read_until("\x01");  // to its end
  ::close(from_attacker[0]);
  if (spawned == 0) ::waitpid(attacker, nullptr, 0);
  if (!ready) return std::nullopt;
  std::vector<std::string> lines;
  std::istringstream text(said.substr(said.find("ready\n") + 6));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// The deeds that should never have got through: reading, listing or writing into
// what the application made.
inline std::vector<std::string> intrusions(const std::vector<std::string>& deeds) {
  std::vector<std::string> found;
  for (const auto& deed : deeds) {
    if (!deed.starts_with("swapped ")) found.push_back(deed);
  }
  return found;
}

}  // namespace qw::test
