// Times the listing and reading commands' bodies on a prepared tree, each with its
// reply made as the Linux bridge makes it: a JavaScript string in a context of its own
// (the listing's JSON text; a file's bytes as they are when all ASCII, else their base64
// text), which is what WebKit then carries to the page.
//   host_files_bench make-tree DIR [THOUSANDS]   THOUSANDS x 1,000 files (default 100)
//                                                and one 5 MiB file
//   host_files_bench list DIR RUNS               list_project_files and its reply
//   host_files_bench read DIR RUNS               read_project_file of every listed file,
//                                                and of the 5 MiB file, with their replies
// Each time is the median of the runs (for an even count, the mean of the middle two).
#include <fcntl.h>
#include <jsc/jsc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/listing_json.h"
#include "core/project_file_reading.h"
#include "core/project_listing.h"
#include "linux/reply_values.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A reply's value made and let go of, as the bridge makes it for every reply.
void make_reply_string(JSCContext* context, const std::string& text) {
  g_object_unref(qw::linux_host::js_string(context, text));
}

void make_byte_reply(JSCContext* context, const std::vector<std::uint8_t>& bytes) {
  g_object_unref(qw::linux_host::js_member(context, qw::linux_host::wire_bytes(bytes)));
}

void write_file(const std::string& path, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::exit(1);
  std::string content(size, 'x');
  for (std::size_t i = 63; i < size; i += 64) content[i] = '\n';
  if (::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) std::exit(1);
  ::close(fd);
}

int make_tree(const std::string& root, int thousands) {
  ::mkdir(root.c_str(), 0755);
  // Top directories each with 10 subdirectories of 100 files: 1,000 files apiece.
  for (int top = 0; top < thousands; ++top) {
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

int list(JSCContext* context, const std::string& root, int runs) {
  std::vector<double> times;
  std::size_t files = 0, text = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    auto listing = qw::list_project_files(root);
    if (!listing.ok()) return 1;
    files = listing.value().files.size();
    const std::string json = qw::write_project_listing_json(listing.value());
    make_reply_string(context, json);
    text = json.size();
    times.push_back(seconds_since(start));
  }
  std::printf("list_project_files+reply  %zu files  median of %d  %.3f s  (%.1f MB of JSON)\n", files, runs,
              median(times), text / 1e6);
  return 0;
}

int read(JSCContext* context, const std::string& root, int runs) {
  auto listing = qw::list_project_files(root);
  if (!listing.ok()) return 1;
  std::vector<double> small_times, big_times;
  std::size_t small_bytes = 0, big_bytes = 0;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    small_bytes = 0;
    for (const auto& file : listing.value().files) {
      if (file.path == "big.txt") continue;
      auto bytes = qw::read_project_file(root, file.path);
      if (!bytes.ok()) return 1;
      make_byte_reply(context, bytes.value());
      small_bytes += bytes.value().size();
    }
    small_times.push_back(seconds_since(start));
    start = Clock::now();
    auto big = qw::read_project_file(root, "big.txt");
    if (!big.ok()) return 1;
    big_bytes = big.value().size();
    make_byte_reply(context, big.value());
    big_times.push_back(seconds_since(start));
  }
  const double small_s = median(small_times), big_s = median(big_times);
  const std::size_t count = listing.value().files.size() - 1;
  std::printf("read_project_file+reply   %zu small files  %.3f s  %.0f files/s  %.1f MB/s\n", count, small_s,
              count / small_s, small_bytes / small_s / 1e6);
  std::printf("read_project_file+reply   one %.1f MiB file  %.4f s  %.1f MB/s\n", big_bytes / 1048576.0, big_s,
              big_bytes / big_s / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int number = argc >= 4 ? std::atoi(argv[3]) : 0;
  if (argc >= 3 && std::string(argv[1]) == "make-tree") return make_tree(argv[2], number > 0 ? number : 100);
  const int runs = number > 0 ? number : 5;
  JSCContext* context = jsc_context_new();
  int status = 2;
  if (argc >= 3 && std::string(argv[1]) == "list") {
    status = list(context, argv[2], runs);
  } else if (argc >= 3 && std::string(argv[1]) == "read") {
    status = read(context, argv[2], runs);
  } else {
    std::fprintf(stderr, "usage: host_files_bench make-tree DIR [THOUSANDS] | list DIR [RUNS] | read DIR [RUNS]\n");
  }
  g_object_unref(context);
  return status;
}
