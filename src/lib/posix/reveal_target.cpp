/*
 * Path helpers for revealing a file: an existence test by stat, an absolute form that puts the
 * working directory before a relative path, and the containing folder, found from the text alone.
 */
#include "core/reveal_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace qw::reveal {

Result<Unit> check_exists(const std::string& path) {
  struct stat info;
  // A NUL would cut the name short and test some other path.
  if (path.find('\0') != std::string::npos || stat(path.c_str(), &info) != 0) {
    return Result<Unit>::failure("File does not exist: " + path);
  }
  return Unit{};
}

Result<std::string> absolute_path(const std::string& path) {
  if (path.starts_with('/')) return path;
  // getcwd with a null buffer and size 0 allocates one of the needed size, which the unique_ptr
  // frees.
  std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
  if (!cwd) return Result<std::string>::failure(last_os_error_text());
  std::string joined = cwd.get();
  if (!joined.ends_with('/')) joined += '/';
  return joined + path;
}

std::string containing_folder(std::string_view absolute) {
  std::size_t end = absolute.size();
  while (end > 1 && absolute[end - 1] == '/') --end;  // "dir/" names "dir"
  // Example: "/a/b/" trims to "/a/b", whose last slash at 2 gives "/a"; "/a" has its slash at 0
  // and gives "/".
  const std::size_t slash = absolute.rfind('/', end - 1);
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(absolute.substr(0, slash));
}

}  // namespace qw::reveal
