/*
 * Tests wait_for_pdf_file, which judges a printed file, and export_pdf_in_directory, which has a
 * printer write into a private folder and replaces the target only after that check passes. A
 * clock whose time moves only through its sleep function lets every wait be traced in 100 ms steps
 * with no real delay. A printer function records each path and folder it is handed, runs a hook,
 * then writes chosen content and reports a chosen failure. Later tests hold the PDF road to the
 * same rules as the Word road through save_output_file_in_directory: what may be replaced, how
 * permissions refuse a save, and what another user working in a shared folder can reach.
 */
#include "posix/pdf_export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/output_files.h"
#include "posix/printed_file_check.h"
#include "folder_attack.h"
#include "../core/test_tree.h"

namespace {

using namespace std::chrono_literals;
using qw::test::TempTree;

// Starts with the header and holds the end marker, so it passes the check on the first read.
const std::string finished_pdf = "%PDF-1.5\n1 0 obj\n<<>>\nendobj\n%%EOF\n";

// A monotonic clock that only moves when the wait sleeps; `on_sleep` sees the time
// since the start after each sleep, so a test can let a file appear at a given moment.
struct FakeClock {
  // Now is start plus elapsed. Only the sleep function moves elapsed, so a 60 s wait completes
  // without real time passing.
  std::chrono::steady_clock::time_point start{std::chrono::hours(1000)};
  std::chrono::milliseconds elapsed{0};
  int sleeps = 0;
  std::function<void(std::chrono::milliseconds)> on_sleep = [](std::chrono::milliseconds) {};

  qw::WaitClock clock() {
    return {[this] { return start + elapsed; },
            [this](std::chrono::milliseconds pause) {
              // Every pause must be 100 ms, so elapsed always moves in 100 ms steps and a 60 s
              // wait takes 600 sleeps.
              EXPECT_EQ(pause, 100ms);
              elapsed += pause;
              ++sleeps;
              on_sleep(elapsed);
            }};
  }
};

// Reduces a result to ok or its error text, so outcomes compare as plain strings.
std::string outcome_of(const qw::Result<qw::Unit>& result) { return result.ok() ? "ok" : result.error(); }

// The cases show the rule: the file must begin with %PDF- and hold %%EOF somewhere, even with more
// data after it. A marker alone, a marker before the header, or another header is reported as not
// written correctly. A file that settles the check either way is judged on the first read, with no
// sleep.
TEST(PrintedFileCheck, FinishedFilesPassAndBrokenOnesAreNamed) {
  // This is pdf_size_limit plus one, so the limit is 104857600 bytes.
  const std::string large_message = "PDF output is unexpectedly large: 104857601 bytes";
  struct Case {
    const char* what;
    std::string content;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {"a finished file", finished_pdf, "ok"},
      {"the marker in the middle", "%PDF-1.7\n%%EOF\n2 0 obj\n<<>>\nendobj\n", "ok"},
      {"only header and marker", "%PDF-%%EOF", "ok"},
      {"marker but another header", "%!PS-Adobe\n%%EOF\n", "PDF file was not written correctly"},
      {"marker before the header", "%%EOF%PDF-", "PDF file was not written correctly"},
      {"the marker alone", "%%EOF", "PDF file was not written correctly"},
  };
  for (const auto& c : cases) {
    TempTree t;
    t.file("out.pdf", c.content);
    FakeClock fake;
    EXPECT_EQ(outcome_of(qw::wait_for_pdf_file(t.path("out.pdf"), fake.clock())), c.outcome) << c.what;
    EXPECT_EQ(fake.sleeps, 0) << c.what << ": the first read happens at once";
  }
}

TEST(PrintedFileCheck, SizeLimitIsInclusive) {
  // The file is made sparse: truncate extends the nine-byte header with holes to size minus 5, and
  // the appended 5-byte marker brings it to exactly size. The limit itself passes, and one byte
  // more fails.
  for (const std::uint64_t size : {qw::pdf_size_limit, qw::pdf_size_limit + 1}) {
    TempTree t;
    t.file("big.pdf", "%PDF-1.4\n");
    const std::string path = t.path("big.pdf");
    // Sparse up to five bytes short of the size, then the marker.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size - 5)), 0);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(::write(fd, "%%EOF", 5), 5);
    ::close(fd);
    FakeClock fake;
    const std::string expected =
        size == qw::pdf_size_limit ? "ok" : "PDF output is unexpectedly large: 104857601 bytes";
    EXPECT_EQ(outcome_of(qw::wait_for_pdf_file(path, fake.clock())), expected);
  }
}

// The check reads, then sleeps 100 ms and reads again, until the marker appears or 60 s have
// passed. For finished after three seconds, the file appears during the 30th sleep and the next
// read passes at 3000 ms. At 59900 ms one read is still due, but a file that would appear at 60100
// ms is never read, because the wait stops at 60000.
TEST(PrintedFileCheck, WaitsUntilTheMarkerAppearsOrSixtySecondsHavePassed) {
  struct Case {
    const char* what;
    std::string initial;  // "<none>": no file at first
    std::chrono::milliseconds complete_at;  // when the finished file appears; 0: never
    std::string outcome;
    std::chrono::milliseconds elapsed;
  };
  const std::vector<Case> cases = {
      {"finished after three seconds", "<none>", 3000ms, "ok", 3000ms},
      {"half written, then finished", "%PDF-1.5\n1 0 obj", 2500ms, "ok", 2500ms},
      {"finished just before the deadline", "", 59900ms, "ok", 59900ms},
      {"never created", "<none>", 0ms, "PDF export timed out", 60000ms},
      {"stays empty", "", 0ms, "PDF export timed out", 60000ms},
      {"four bytes never match", "%%EO", 0ms, "PDF export timed out", 60000ms},
      {"finished only after the deadline", "<none>", 60100ms, "PDF export timed out", 60000ms},
  };
  for (const auto& c : cases) {
    TempTree t;
    if (c.initial != "<none>") t.file("out.pdf", c.initial);
    FakeClock fake;
    fake.on_sleep = [&](std::chrono::milliseconds now) {
      // Runs after every sleep. Because elapsed moves in 100 ms steps, it equals complete_at
      // exactly once.
      if (c.complete_at != 0ms && now == c.complete_at) t.file("out.pdf", finished_pdf);
    };
    EXPECT_EQ(outcome_of(qw::wait_for_pdf_file(t.path("out.pdf"), fake.clock())), c.outcome) << c.what;
    EXPECT_EQ(fake.elapsed, c.elapsed) << c.what;
  }
}

// A read that fails counts as not finished yet, not as an error. The folder is swapped for the
// finished file at 500 ms, after the fifth sleep, and the next read passes.
TEST(PrintedFileCheck, UnreadableFileIsRetried) {
  TempTree t;
  t.dir("out.pdf");  // reading a directory fails like a file the writer still holds
  FakeClock fake;
  fake.on_sleep = [&](std::chrono::milliseconds now) {
    if (now == 500ms) {
      ::rmdir(t.path("out.pdf").c_str());
      t.file("out.pdf", finished_pdf);
    }
  };
  EXPECT_EQ(outcome_of(qw::wait_for_pdf_file(t.path("out.pdf"), fake.clock())), "ok");
  EXPECT_EQ(fake.elapsed, 500ms);
}

// The check of `path` in a child that ends after 20 s and may hold 1 GiB at most, so
// that a check which waits on the file or reads it without end fails ("<ended>").
std::string checked_in_child(const std::string& path) {
  // The 20 s alarm counts real time, which the 60 s wait never uses with this clock, so only a
  // check that truly blocks reaches it. RLIMIT_AS caps memory at 1 << 30 bytes. An empty outcome
  // means the child gave none.
  const std::string outcome = qw::test::run_in_child([&] {
    ::alarm(20);
    const rlimit memory{rlim_t{1} << 30, rlim_t{1} << 30};
    ::setrlimit(RLIMIT_AS, &memory);
    FakeClock fake;
    const auto result = qw::wait_for_pdf_file(path, fake.clock());
    return outcome_of(result) + " after " + std::to_string(fake.elapsed.count()) + " ms";
  });
  return outcome.empty() ? "<ended>" : outcome;
}

// The FIFO and both links are treated as files that never finish, even the link to a finished
// file. They time out after 60000 clock ms instead of blocking or being followed. The sparse files
// are settled at 0 ms: one by its size, 1 << 40 = 1099511627776 bytes, the other by its header.
TEST(PrintedFileCheck, NoLinkIsFollowedNoFifoWaitedOnNoFileReadBeyondTheLimit) {
  TempTree t;
  t.file("finished.pdf", finished_pdf);
  t.fifo("fifo.pdf");
  t.link("/dev/zero", "zero.pdf");
  t.link(t.path("finished.pdf"), "link.pdf");
  // Sparse: a tebibyte that takes no room on disk, and that no read could hold.
  constexpr off_t huge = off_t{1} << 40;
  t.file("huge.pdf", "%PDF-1.4\n");
  t.file("huge-other.pdf", "<html>");
  if (::truncate(t.path("huge.pdf").c_str(), huge) != 0 || ::truncate(t.path("huge-other.pdf").c_str(), huge) != 0) {
    GTEST_SKIP() << "no sparse files of a tebibyte here";
  }
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"fifo.pdf", "PDF export timed out after 60000 ms"},
      {"zero.pdf", "PDF export timed out after 60000 ms"},
      {"link.pdf", "PDF export timed out after 60000 ms"},
      {"huge.pdf", "PDF output is unexpectedly large: 1099511627776 bytes after 0 ms"},
      {"huge-other.pdf", "PDF file was not written correctly after 0 ms"},
  };
  for (const auto& [name, outcome] : cases) EXPECT_EQ(checked_in_child(t.path(name)), outcome) << name;
}

// The name that the folder behind `folder` has in `directory`, or "elsewhere".
std::string name_in(const std::string& directory, const qw::FileDescriptor& folder) {
  // Matches each entry against the device and inode of the held descriptor, using lstat so that a
  // link to the folder is not taken for it.
  struct stat held {};
  if (::fstat(folder.get(), &held) != 0) return "elsewhere";
  for (const std::string& entry : TempTree::names_in(directory)) {
    struct stat info {};
    if (::lstat((directory + "/" + entry).c_str(), &info) == 0 && info.st_ino == held.st_ino &&
        info.st_dev == held.st_dev) {
      return entry;
    }
  }
  return "elsewhere";
}

// Where a print went: "private folder" for a folder of this process's own in `directory`
// (else the name it has there, or "elsewhere"), its permission bits and what it held.
std::string place_of(const qw::FolderEntryPath& target, const std::string& directory) {
  struct stat folder {};
  if (::fstat(target.folder.get(), &folder) != 0) return "no folder";
  std::string name = name_in(directory, target.folder);
  // Names made of the private-folder prefix and the .tmp suffix read as private folder, so
  // expectations need not spell out the rest of the name.
  if (name.starts_with(".quirewise-") && name.ends_with(".tmp")) name = "private folder";
  // The mode is printed as four octal digits, as in 0700.
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", folder.st_mode & 07777);
  // Lists the folder by opening . through the held descriptor, so it shows the contents wherever
  // the folder now sits; only the first entry is named.
  const int listing = ::openat(target.folder.get(), ".", O_RDONLY | O_DIRECTORY);
  const auto held = TempTree::names_of(listing);
  ::close(listing);
  return name + " " + mode + (held.empty() ? ", empty" : ", holding " + held.front());
}

// The printer stand-in: writes `content` at the path it was given, as the file printer
// does (a new file), and records where that was. `during` runs first.
struct FakePrinter {
  std::string content = finished_pdf;
  std::string failure;
  std::string watched;  // the directory the print is expected beside
  std::function<void(const qw::FolderEntryPath&)> during = [](const qw::FolderEntryPath&) {};
  std::vector<std::string> paths;
  std::vector<std::string> places;

  qw::PdfPrinter printer() {
    // The order matters to the tests: record the path, note the folder's state, run during, then
    // create the file with O_CREAT and O_TRUNC. A failure is reported only after writing, so a
    // failed print can still leave a partial file, as %PDF-half does.
    return [this](qw::FolderEntryPath target) -> qw::Result<qw::Unit> {
      paths.push_back(target.path);
      if (!watched.empty()) places.push_back(place_of(target, watched));
      during(target);
      if (!content.empty()) {
        const int fd = ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0) return qw::Result<qw::Unit>::failure("printer could not open " + target.path);
        const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        ::close(fd);
        if (!written) return qw::Result<qw::Unit>::failure("short write");
      }
      if (!failure.empty()) return qw::Result<qw::Unit>::failure(failure);
      return qw::Unit{};
    };
  }
};

// Each row gets its own tree, with a local folder passed as the print location. At print time the
// printer must see one private folder, mode 0700 and empty. Afterwards out holds only a.pdf, local
// is empty, and a.pdf has changed only when the print succeeded and passed the check.
TEST(PdfExport, PrintsIntoALocalPrivateFolderAndReplacesOnlyAfterTheCheck) {
  struct Case {
    const char* what;
    std::string printed;  // what the printer writes
    std::string failure;  // what the printer reports
    std::string reply;    // "<joined>" for the joined path
    std::string target;   // the target's content afterwards
  };
  const std::vector<Case> cases = {
      {"success replaces the earlier PDF", finished_pdf, "", "<joined>", finished_pdf},
      {"a failed print keeps the earlier PDF", "%PDF-half", "PrintToPdf: Printer not found",
       "PrintToPdf: Printer not found", "earlier"},
      {"a file that is no PDF keeps the earlier PDF", "<html>%%EOF", "", "PDF file was not written correctly",
       "earlier"},
      {"an unfinished file times out and keeps the earlier PDF", "%PDF-1.5\n", "", "PDF export timed out", "earlier"},
  };
  for (const auto& c : cases) {
    TempTree t;
    t.dir("out");
    t.file("out/a.pdf", "earlier");
    t.dir("local");  // where prints go first
    FakePrinter printer;
    printer.content = c.printed;
    printer.failure = c.failure;
    printer.watched = t.path("local");
    FakeClock fake;
    const auto result = qw::export_pdf_in_directory(t.path("out"), "a.pdf", printer.printer(), fake.clock(), nullptr,
                                                    t.path("local"));
    const std::string joined = t.path("out") + "/a.pdf";
    // On success the reply is the target path joined from out and a.pdf, not the private path that
    // was printed to.
    EXPECT_EQ(result.ok() ? result.value() : result.error(), c.reply == "<joined>" ? joined : c.reply) << c.what;
    EXPECT_EQ(t.read("out/a.pdf"), c.target) << c.what;
    EXPECT_EQ(t.names("out"), "a.pdf") << c.what << ": no temporary file is left";
    EXPECT_EQ(t.names("local"), "") << c.what << ": nor a print";
    EXPECT_EQ(printer.places, std::vector<std::string>{"private folder 0700, empty"}) << c.what;
  }
}

// Every path below `directory`, sorted.
std::vector<std::string> all_paths(const std::string& directory, const std::string& prefix = "") {
  // Recurses only into directories seen by lstat, so links to folders are listed but not entered.
  // Children follow their parent, with the prefix joined by slashes.
  std::vector<std::string> paths;
  for (const auto& name : TempTree::names_in(directory)) {
    paths.push_back(prefix + name);
    struct stat info {};
    if (::lstat((directory + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      for (auto& below : all_paths(directory + "/" + name, prefix + name + "/")) paths.push_back(std::move(below));
    }
  }
  return paths;
}

// The printer renames either the target's folder or the one above it while printing. The reply
// still names the path that was asked for, but the document must land in the moved folder, with no
// temporary left anywhere in the tree.
TEST(PdfExport, AFolderMovedDuringThePrintGetsTheDocumentWhereverItWentAndNoTemporary) {
  struct Case {
    const char* what;
    std::string moved, to;
    std::vector<std::string> tree;  // afterwards
  };
  const std::vector<Case> cases = {
      {"the target's folder", "proj/out", "proj/moved", {"proj", "proj/moved", "proj/moved/a.pdf"}},
      {"the folder above it", "proj", "elsewhere", {"elsewhere", "elsewhere/out", "elsewhere/out/a.pdf"}},
  };
  for (const auto& c : cases) {
    TempTree t;
    t.dir("proj");
    t.dir("proj/out");
    t.file("proj/out/a.pdf", "earlier");
    FakePrinter printer;
    printer.during = [&](const qw::FolderEntryPath&) {
      ASSERT_EQ(::rename(t.path(c.moved).c_str(), t.path(c.to).c_str()), 0) << c.what;
    };
    FakeClock fake;
    const auto result = qw::export_pdf_in_directory(t.path("proj/out"), "a.pdf", printer.printer(), fake.clock());
    EXPECT_EQ(result.ok() ? result.value() : result.error(), t.path("proj/out/a.pdf")) << c.what;
    EXPECT_EQ(all_paths(t.root()), c.tree) << c.what;
    EXPECT_EQ(t.read(c.tree.back()), finished_pdf) << c.what;
  }
}

// without_proc runs the body with /proc hidden and gives skip when that cannot be arranged. The
// export must refuse with no_folder_path_text before printing, shown by printed 0, and keep the
// earlier a.pdf, while the Word road still saves b.docx.
TEST(PdfExport, WithoutProcThePrintIsRefusedAndTheWordRoadStillSaves) {
  TempTree t;
  t.dir("out");
  t.file("out/a.pdf", "earlier");
  const std::string outcome = qw::test::without_proc([&] {
    FakePrinter printer;
    FakeClock fake;
    const auto pdf = qw::export_pdf_in_directory(t.path("out"), "a.pdf", printer.printer(), fake.clock());
    const std::vector<std::uint8_t> bytes = {'w'};
    const auto word = qw::save_output_file_in_directory(t.path("out"), "b.docx", bytes);
    return (pdf.ok() ? pdf.value() : pdf.error()) + " | printed " + std::to_string(printer.paths.size()) + " | " +
           (word.ok() ? word.value() : word.error());
  });
  if (outcome == "skip") GTEST_SKIP() << "no mount namespace without /proc here";
  EXPECT_EQ(outcome, std::string(qw::no_folder_path_text) + " | printed 0 | " + t.path("out/b.docx"));
  EXPECT_EQ(t.read("out/a.pdf"), "earlier");
  EXPECT_EQ(t.read("out/b.docx"), "w");
  EXPECT_EQ(t.names("out"), "a.pdf b.docx");
}

TEST(PdfExport, APrintFailureNamesTheDocumentNotThePathPrintedTo) {
  TempTree t;
  t.dir("out");
  // The failure text holds the printed-to path twice. The reply must show the joined target path
  // in both places, and nothing may be left in out.
  const qw::PdfPrinter printer = [](qw::FolderEntryPath target) {
    return qw::Result<qw::Unit>::failure("PrintToPdf: Error opening " + target.path + ": gone; " + target.path);
  };
  FakeClock fake;
  const auto result = qw::export_pdf_in_directory(t.path("out"), "a.pdf", printer, fake.clock());
  const std::string joined = t.path("out/a.pdf");
  EXPECT_EQ(result.ok() ? "saved" : result.error(), "PrintToPdf: Error opening " + joined + ": gone; " + joined);
  EXPECT_EQ(t.names("out"), "");
}

// Saves a finished PDF as `name` in `directory` by one road: "word" writes the bytes as
// the Word document is written, "file" the same to a path chosen in the save dialog,
// "pdf" prints them through `printer`.
std::string save_by_road(const std::string& road, const std::string& directory, const std::string& name,
                         FakePrinter& printer) {
  // Each call builds a fresh clock, and any road other than word or file prints.
  const std::vector<std::uint8_t> bytes(finished_pdf.begin(), finished_pdf.end());
  if (road == "word") {
    const auto result = qw::save_output_file_in_directory(directory, name, bytes);
    return result.ok() ? "saved" : result.error();
  }
  if (road == "file") {
    const auto result = qw::save_output_file(directory + "/" + name, bytes);
    return result.ok() ? "saved" : result.error();
  }
  FakeClock fake;
  const auto result = qw::export_pdf_in_directory(directory, name, printer.printer(), fake.clock());
  return result.ok() ? "saved" : result.error();
}

TEST(PdfExport, BothRoadsReplaceByTheOneStep) {
  const bool as_root = ::geteuid() == 0;
  // Both roads face the same four targets. The first is a regular file whose 0640 mode must
  // survive, along with its owner when running as root. A FIFO and a directory must be refused,
  // and a link must itself become a regular file. One printer serves all rows, so it records
  // exactly the two accepted targets.
  for (const std::string road : {"word", "pdf"}) {
    TempTree t;
    t.dir("out");
    t.file("out/kept.pdf", "earlier");
    ASSERT_EQ(::chmod(t.path("out/kept.pdf").c_str(), 0640), 0);
    if (as_root) {
      ASSERT_EQ(::chown(t.path("out/kept.pdf").c_str(), qw::test::nobody_uid, qw::test::nobody_gid), 0);
    }
    t.fifo("out/pipe.pdf");
    t.dir("out/dir.pdf");
    t.file("target.txt", "link target");
    t.link("../target.txt", "out/link.pdf");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"kept.pdf", "saved"},
        {"pipe.pdf", "Not a regular file: " + t.path("out/pipe.pdf")},
        {"dir.pdf", "Is a directory (os error 21)"},
        {"link.pdf", "saved"},
    };
    FakePrinter printer;
    for (const auto& [name, outcome] : cases) {
      EXPECT_EQ(save_by_road(road, t.path("out"), name, printer), outcome) << road << ": " << name;
    }
    EXPECT_EQ(printer.paths.size(), road == "pdf" ? 2u : 0u) << "a refused target is never printed";
    EXPECT_EQ(t.names("out"), "dir.pdf kept.pdf link.pdf pipe.pdf") << road << ": no temporary file is left";
    struct stat info {};
    ASSERT_EQ(::stat(t.path("out/kept.pdf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << road << ": the earlier file's mode is kept";
    if (as_root) {
      EXPECT_EQ(info.st_uid, qw::test::nobody_uid) << road << ": and its owner";
    }
    EXPECT_EQ(t.read("out/kept.pdf"), finished_pdf) << road;
    ASSERT_EQ(::lstat(t.path("out/pipe.pdf").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << road;
    ASSERT_EQ(::lstat(t.path("out/link.pdf").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << road << ": the link itself is replaced";
    EXPECT_EQ(t.read("target.txt"), "link target") << road;
  }
}

// Entries of this process's own (root's, as the tests run in CI) left in `directory`,
// but for empty folders: the attacker takes some folders between their making and their
// opening, which leaves them where it took them, empty.
std::vector<std::string> own_entries(const std::string& directory) {
  // Skips entries owned by another uid and empty folders of our own, judging each entry with lstat
  // so a link counts as itself.
  std::vector<std::string> own;
  for (const auto& name : TempTree::names_in(directory)) {
    const std::string path = directory + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid()) continue;
    if (S_ISDIR(info.st_mode) && TempTree::names_in(path).empty()) continue;
    own.push_back(name);
  }
  return own;
}

// For each kind of swap and each road, ten saves run into a world-writable folder while another
// user's helper from folder_attack.h works there. Every save must succeed, and the helper's lines
// other than swaps must be empty. The secret must keep its text, and doc.pdf must be the only
// entry of ours left.
TEST(PdfExport, AnotherUserCanNeitherReadNorRedirectTheDocumentOnEitherRoad) {
  TempTree t;
  t.dir("shared", 0777);  // a folder that others may write into too, without the sticky bit
  t.dir("private", 0700);
  t.file("private/secret", "secret");
  ASSERT_EQ(::chmod(t.path("private/secret").c_str(), 0600), 0);
  for (const std::string mode : {"link", "fifo"}) {
    for (const std::string road : {"word", "pdf"}) {
      std::vector<std::string> outcomes;
      FakePrinter printer;
      // The print waits until the attacker has swapped the folder beside the target, as a
      // real print that takes its time would give it the chance to; the Word road is not
      // held up.
      printer.during = [&](const qw::FolderEntryPath&) {
        // Polls at most 2000 times, 1 ms apart, for an entry ending in .taken in the shared
        // folder, then lets the print go on either way.
        const auto taken = [&] {
          const auto names = TempTree::names_in(t.path("shared"));
          return std::any_of(names.begin(), names.end(), [](const std::string& name) { return name.ends_with(".taken"); });
        };
        for (int wait = 0; wait < 2000 && !taken(); ++wait) ::usleep(1000);
      };
      const auto deeds = qw::test::under_attack(t.path("shared"), "doc.pdf", t.path("private/secret"), mode, [&] {
        for (int round = 0; round < 10; ++round) outcomes.push_back(save_by_road(road, t.path("shared"), "doc.pdf", printer));
      });
      if (!deeds) GTEST_SKIP() << "no other user to attack with here";
      const std::string what = road + " road against " + mode + "s";
      EXPECT_EQ(outcomes, std::vector<std::string>(10, "saved")) << what;
      EXPECT_EQ(qw::test::intrusions(*deeds), std::vector<std::string>{}) << what;
      // Each print waits for a swap, so the PDF road expects at least one line per save, ten in
      // all, while the Word road expects at least one.
      EXPECT_GE(deeds->size(), road == "pdf" ? 10u : 1u) << what << ": the attack took place";
      EXPECT_EQ(t.read("private/secret"), "secret") << what;
      EXPECT_EQ(t.read("shared/doc.pdf"), finished_pdf) << what;
      EXPECT_EQ(own_entries(t.path("shared")), std::vector<std::string>{"doc.pdf"}) << what << ": nothing else of ours left";
    }
  }
}

// Runs three rounds per road, each in a fresh tree. In redirect mode the helper puts a link to
// vault where the project folder was, and its one line must begin with redirected and the
// private-folder prefix. The document must land in the renamed folder proj.moved, alone there, and
// vault must stay untouched.
TEST(PdfExport, ASaveLandsInTheFolderReachedWhenItBeganWhateverTakesItsNameSince) {
  for (const std::string road : {"word", "file", "pdf"}) {
    for (int round = 0; round < 3; ++round) {
      TempTree t;
      t.dir("shared", 0777);  // the attacker may rename the project folder in here
      t.dir("shared/proj");
      t.dir("vault", 0700);
      t.file("vault/doc.pdf", "secret");
      ASSERT_EQ(::chmod(t.path("vault/doc.pdf").c_str(), 0600), 0);
      FakePrinter printer;
      // The print waits until the attacker has put its link in the folder's place, as a
      // real print that takes its time would let it; the Word roads are not held up.
      printer.during = [&](const qw::FolderEntryPath&) {
        struct stat info {};
        // Polls up to 2000 times, 1 ms apart, until proj has become a link.
        for (int wait = 0; wait < 2000; ++wait, ::usleep(1000)) {
          if (::lstat(t.path("shared/proj").c_str(), &info) == 0 && S_ISLNK(info.st_mode)) break;
        }
      };
      std::string outcome;
      const auto deeds = qw::test::under_attack(t.path("shared/proj"), "doc.pdf", t.path("vault"), "redirect", [&] {
        outcome = save_by_road(road, t.path("shared/proj"), "doc.pdf", printer);
      });
      if (!deeds) GTEST_SKIP() << "no other user to attack with here";
      const std::string what = road + " road, round " + std::to_string(round);
      EXPECT_EQ(outcome, "saved") << what;
      ASSERT_EQ(deeds->size(), 1u) << what;
      EXPECT_TRUE(deeds->front().starts_with("redirected .quirewise-")) << what;
      EXPECT_EQ(t.read("vault/doc.pdf"), "secret") << what;
      EXPECT_EQ(t.names("vault"), "doc.pdf") << what;
      EXPECT_EQ(t.read("shared/proj.moved/doc.pdf"), finished_pdf) << what;
      EXPECT_EQ(t.names("shared/proj.moved"), "doc.pdf") << what << ": no temporary is left";
    }
  }
}

TEST(PdfExport, ATargetWithoutWritePermissionIsRefusedOnBothRoadsWhoeverRuns) {
  // The refusal must hold both for the current user and for an unprivileged one, each pass on a
  // fresh tree. printed 0 shows that no road reached the printer.
  for (const bool unprivileged : {false, true}) {
    TempTree t;
    t.dir("open", 0777);
    t.file("open/readonly.pdf", "kept");
    ASSERT_EQ(::chmod(t.path("open/readonly.pdf").c_str(), 0444), 0);
    const auto saves = [&] {
      FakePrinter printer;
      std::string text;
      for (const std::string road : {"word", "file", "pdf"}) {
        text += road + ": " + save_by_road(road, t.path("open"), "readonly.pdf", printer) + "\n";
      }
      return text + "printed " + std::to_string(printer.paths.size());
    };
    // As root, as the tests run in CI, the access check alone would let it through.
    const auto outcome = unprivileged ? qw::test::run_unprivileged(saves) : std::optional<std::string>(saves());
    if (!outcome) GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(*outcome,
              "word: Permission denied (os error 13)\nfile: Permission denied (os error 13)\n"
              "pdf: Permission denied (os error 13)\nprinted 0")
        << unprivileged;
    EXPECT_EQ(t.read("open/readonly.pdf"), "kept") << unprivileged;
    EXPECT_EQ(t.names("open"), "readonly.pdf") << unprivileged;
  }
}

// With an empty directory the reply is the bare name, and the file lands in the current directory,
// which is restored before any assertion.
TEST(PdfExport, EmptyDirectoryWritesTheBareNameInTheCurrentDirectory) {
  TempTree t;
  // Holds the working directory path; getcwd fails if the path is longer than 4096 bytes.
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(t.root().c_str()), 0);
  FakePrinter printer;
  FakeClock fake;
  const auto result = qw::export_pdf_in_directory("", "a.pdf", printer.printer(), fake.clock());
  ASSERT_EQ(::chdir(previous), 0);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), "a.pdf");
  EXPECT_EQ(t.read("a.pdf"), finished_pdf);
  EXPECT_EQ(t.names(), "a.pdf");
}

}  // namespace
