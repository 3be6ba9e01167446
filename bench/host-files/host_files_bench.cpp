// Times the listing and reading commands' bodies on a prepared tree:
//   host_files_bench make-tree DIR      100,000 files in 1,100 directories
//   host_files_bench list DIR RUNS      list_project_files + its JSON text
//   host_files_bench read DIR RUNS      read_project_file of every listed file, and of
//                                       one 5 MiB file, each with its JSON reply text
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/json_text.h"
#include "core/listing_json.h"
#include "core/project_file_reading.h"
#include "core/project_listing.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void write_file(const std::string& path, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::exit(1);
  std::string content(size, 'x');
  for (std::size_t i = 63; i < size; i += 64) content[i] = '\n';
  if (::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) std::exit(1);
  ::close(fd);
}

int make_tree(const std::string& root) {
  ::mkdir(root.c_str(), 0755);
  // 100 top directories, each with 10 subdirectories of 100 files: 100,000 files.
  for (int top = 0; top < 100; ++top) {
    const std::string a = root + "/pkg" + std::to_string(top);
    ::mkdir(a.c_str(), 0755);
    for (int sub = 0; sub < 10; ++sub) {
      const std::string b = a + "/src" + std::to_string(sub);
      ::mkdir(b.c_str(), 0755);
      for (int f = 0; f < 100; ++f) write_file(b + "/file" + std::to_string(f) + ".c", 200 + f);
    }
  }
  write_file(root + "/big.txt", 5 * 1024 * 1024);
  return 0;
}

int list(const std::string& root, int runs) {
  double best = 1e9;
  std::size_t files = 0, text = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    auto listing = qw::list_project_files(root);
    if (!listing.ok()) return 1;
    files = listing.value().files.size();
    text = qw::write_project_listing_json(listing.value()).size();
    best = std::min(best, seconds_since(start));
  }
  std::printf("list_project_files+json  %zu files  best of %d  %.3f s  (%.1f MB of JSON)\n", files, runs, best,
              text / 1e6);
  return 0;
}

int read(const std::string& root, int runs) {
  auto listing = qw::list_project_files(root);
  if (!listing.ok()) return 1;
  double best_small = 1e9, best_big = 1e9;
  std::size_t small_bytes = 0, big_bytes = 0;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    small_bytes = 0;
    for (const auto& file : listing.value().files) {
      if (file.path == "big.txt") continue;
      auto bytes = qw::read_project_file(root, file.path);
      if (!bytes.ok()) return 1;
      const std::string text = qw::json::byte_array_text(bytes.value());
      small_bytes += bytes.value().size();
    }
    best_small = std::min(best_small, seconds_since(start));
    start = Clock::now();
    auto big = qw::read_project_file(root, "big.txt");
    if (!big.ok()) return 1;
    big_bytes = big.value().size();
    const std::string text = qw::json::byte_array_text(big.value());
    best_big = std::min(best_big, seconds_since(start));
  }
  const std::size_t count = listing.value().files.size() - 1;
  std::printf("read_project_file+json   %zu small files  %.3f s  %.0f files/s  %.1f MB/s\n", count, best_small,
              count / best_small, small_bytes / best_small / 1e6);
  std::printf("read_project_file+json   one %.1f MiB file  %.4f s  %.1f MB/s\n", big_bytes / 1048576.0, best_big,
              big_bytes / best_big / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "make-tree") return make_tree(argv[2]);
  const int runs = argc >= 4 ? std::atoi(argv[3]) : 5;
  if (argc >= 3 && std::string(argv[1]) == "list") return list(argv[2], runs);
  if (argc >= 3 && std::string(argv[1]) == "read") return read(argv[2], runs);
  std::fprintf(stderr, "usage: host_files_bench make-tree|list|read DIR [RUNS]\n");
  return 2;
}
