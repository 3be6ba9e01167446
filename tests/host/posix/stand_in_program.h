#pragma once
// A program of the test's own, alone on PATH while the object lives: it appends each of
// its arguments, one a line, to a record file and ends with the exit status it is given.

#include <stdlib.h>

#include <optional>
#include <string>

#include "../core/test_tree.h"

namespace qw::test {

class StandInProgram {
 public:
  StandInProgram(const TempTree& tree, std::string name, int exit_status)
      : tree_(tree), name_(std::move(name)), exit_status_(exit_status) {
    tree_.dir("bin");
    const char* path = getenv("PATH");
    saved_path_ = path ? path : "";
    setenv("PATH", tree_.path("bin").c_str(), 1);
    install();
  }
  ~StandInProgram() { setenv("PATH", saved_path_.c_str(), 1); }
  StandInProgram(const StandInProgram&) = delete;
  StandInProgram& operator=(const StandInProgram&) = delete;

  void install() const {
    tree_.file("bin/" + name_, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                   tree_.path("record") + "'\nexit " +
                                   std::to_string(exit_status_) + "\n");
    ::chmod(tree_.path("bin/" + name_).c_str(), 0755);
  }
  void uninstall() const { ::unlink(tree_.path("bin/" + name_).c_str()); }
  void forget_runs() const { ::unlink(tree_.path("record").c_str()); }

  // Every argument of every run so far, one a line; nothing when it never ran.
  std::optional<std::string> record() const {
    const std::string text = tree_.read("record");
    if (text == "<missing>") return std::nullopt;
    return text;
  }

 private:
  const TempTree& tree_;
  std::string name_;
  int exit_status_;
  std::string saved_path_;
};

}  // namespace qw::test
