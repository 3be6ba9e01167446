/*
 * Tests list_project_files, which walks a root and returns file records in code-point path order
 * plus error records, in walk order, for links, unlistable folders and similar entries. Cases
 * cover record fields, lossy UTF-8 paths with raw_path keeping the stored bytes, and stable order
 * for equal paths. They also cover depth beyond PATH_MAX and beyond the open-file limit,
 * permission failures, and bind mounts of folders already walked. Helpers flatten a listing into
 * paths, error lines, or the JSON that write_project_listing_json produces.
 */
#include "core/project_listing.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <optional>
#include <string>
#include <vector>

#include "posix/canonical_path.h"
#include "core/listing_json.h"
#include "../core/test_tree.h"

namespace {

using qw::test::TempTree;

std::vector<std::string> file_paths(const qw::ProjectListing& listing) {
  std::vector<std::string> paths;
  for (const auto& f : listing.files) paths.push_back(f.path);
  return paths;
}

// "path kind" per record, with the message for readdir records.
std::vector<std::string> error_lines(const qw::ProjectListing& listing) {
  // readdir records append their message; other kinds, such as symlink, show only path and kind.
  std::vector<std::string> lines;
  for (const auto& e : listing.errors) {
    lines.push_back(e.path + " " + e.kind + (e.kind == "readdir" ? " " + e.message : ""));
  }
  return lines;
}

// The listing's records as its reply writes them, without the root's identity, which
// differs from tree to tree.
std::string records_json(qw::ProjectListing listing) {
  // The listing is taken by value, so clearing root_identity leaves the caller's copy intact.
  listing.root_identity.clear();
  return qw::write_project_listing_json(listing);
}

qw::ProjectListing listed(const std::string& root) {
  auto result = qw::list_project_files(root);
  // Throwing stops the test with the listing's error instead of reading a missing value.
  if (!result.ok()) throw std::runtime_error("listing failed: " + result.error());
  return result.value();
}

using Paths = std::vector<std::string>;

TEST(ProjectListing, FilesInPathOrderRecordsInWalkOrder) {
  TempTree t;
  t.dir("a");
  t.file("a/b.txt");
  t.link("b.txt", "a/link");
  t.dir("a-b");
  t.file("a-b/c.txt");
  t.file("a.txt");
  t.link("a", "a-link");
  t.dir("b");
  t.link("nowhere", "b/dangling");
  const auto listing = listed(t.root());
  // "a/" sorts after "a-" and "a." by path, though the walk takes a first.
  EXPECT_EQ(file_paths(listing), (Paths{"a-b/c.txt", "a.txt", "a/b.txt"}));
  // Error records follow walk order: "a/link" comes before "a-link" because the walk enters a
  // first. Links to a file, to a folder and to nothing all become symlink records.
  EXPECT_EQ(error_lines(listing), (Paths{"a/link symlink", "a-link symlink", "b/dangling symlink"}));
}

TEST(ProjectListing, NamesCompareByCodePointWithoutFolding) {
  // A decomposed é (e + U+0301) sorts with "e", the precomposed one after "z".
  const Paths names = {"README.md", "Zeta",        "_x",  "alpha",       "e\xCC\x81.c",     "file10.c",
                       "file2.c",   "main",        "main.c", "main_test.c", "z.c",            "\xC3\xA9.c",
                       "\xE4\xB8\xAD.c", "\xEF\xBC\x88x", "\xF0\x9F\x98\x80x"};
  TempTree t;
  // Files are made in reverse, so the expected order cannot come from creation order. Uppercase
  // sorts before "_", which sorts before lowercase, and "file10.c" sorts before "file2.c": there
  // is no case or numeric folding.
  for (auto it = names.rbegin(); it != names.rend(); ++it) t.file(*it);
  EXPECT_EQ(file_paths(listed(t.root())), names);
}

// The extension is lowercased and taken from the last dot: ".env.LOCAL" gives ".local", and
// "Makefile" gives "". size is the byte length, 13 for "fn main() {}\n". ".git" is walked like any
// folder.
TEST(ProjectListing, RecordFields) {
  TempTree t;
  t.dir("src");
  t.file("src/Main.RS", "fn main() {}\n");
  t.file("Makefile", "all:\n");
  t.file(".env.LOCAL");
  t.dir(".git");
  t.file(".git/HEAD", "ref");
  const auto listing = listed(t.root());
  ASSERT_EQ(listing.files.size(), 4u);
  const auto& f = listing.files;
  EXPECT_EQ(f[0].path, ".env.LOCAL");
  EXPECT_EQ(f[0].extension, ".local");
  EXPECT_EQ(f[0].size, 0u);
  EXPECT_EQ(f[1].path, ".git/HEAD");
  EXPECT_EQ(f[2].path, "Makefile");
  EXPECT_EQ(f[2].extension, "");
  EXPECT_EQ(f[3].path, "src/Main.RS");
  EXPECT_EQ(f[3].name, "Main.RS");
  EXPECT_EQ(f[3].extension, ".rs");
  EXPECT_EQ(f[3].size, 13u);
  EXPECT_TRUE(listing.errors.empty());
}

TEST(ProjectListing, LargeFileCarriesItsFullSize) {
  TempTree t;
  t.file("big.bin");
  // 5 GiB + 7 is 5368709127, beyond 32 bits, so the size must come through whole.
  ASSERT_EQ(::truncate(t.path("big.bin").c_str(), (5ull << 30) + 7), 0);  // sparse
  EXPECT_EQ(listed(t.root()).files.at(0).size, (5ull << 30) + 7);
}

// None of the four links is followed, whether to a folder or a file, inside or out. Each becomes a
// symlink record, and only real/x.c is listed.
TEST(ProjectListing, LinksAreRecordedNeverFollowed) {
  TempTree t;
  t.dir("outside");
  t.file("outside/secret.txt");
  t.dir("p");
  t.dir("p/real");
  t.file("p/real/x.c");
  t.link("real", "p/dir-in");
  t.link("real/x.c", "p/file-in");
  t.link("../outside", "p/dir-out");
  t.link(t.path("outside/secret.txt"), "p/file-out");
  const auto listing = listed(t.path("p"));
  EXPECT_EQ(file_paths(listing), (Paths{"real/x.c"}));
  EXPECT_EQ(error_lines(listing),
            (Paths{"dir-in symlink", "dir-out symlink", "file-in symlink", "file-out symlink"}));
  EXPECT_EQ(listing.errors.at(0).message, "Symbolic link skipped");
}

TEST(ProjectListing, SpecialFilesAreLeftOut) {
  TempTree t;
  t.fifo("pipe");
  t.socket("sock");
  t.file("kept.txt");
  const auto listing = listed(t.root());
  EXPECT_EQ(file_paths(listing), (Paths{"kept.txt"}));
  // A FIFO and a socket give neither a file record nor an error record.
  EXPECT_TRUE(listing.errors.empty());
}

TEST(ProjectListing, SameTreeHoweverTheRootIsWritten) {
  TempTree t;
  t.dir("proj");
  t.dir("proj/src");
  t.file("proj/src/a.c", "x");
  t.link("nowhere", "proj/src/l");
  t.link("proj", "via-link");
  // The same records, and the same root object.
  const std::string expected = qw::write_project_listing_json(listed(t.path("proj")));
  // Relative roots such as "proj" resolve against the working directory, which is set here and
  // restored to "/" afterwards.
  ASSERT_EQ(::chdir(t.root().c_str()), 0);
  for (const std::string& root : {t.path("proj/"), t.path("proj/./src/.."), t.path("via-link"), std::string("proj"),
                                 std::string("./via-link/")}) {
    EXPECT_EQ(qw::write_project_listing_json(listed(root)), expected) << root;
  }
  ASSERT_EQ(::chdir("/"), 0);
}

TEST(ProjectListing, RootFailures) {
  TempTree t;
  t.dir("real");
  t.file("real/file.txt");
  t.link("real/file.txt", "file-link");
  struct Case {
    std::string root;
    std::string error;
  };
  // An empty root is not found. A link to a file names the target it resolved to. A NUL is
  // reported ahead of any lookup.
  const std::vector<Case> cases = {
      {t.path("missing"), "No such file or directory (os error 2)"},
      {t.path("real/file.txt/x"), "Not a directory (os error 20)"},
      {"", "No such file or directory (os error 2)"},
      {t.path("file-link"), "Project root is not a directory: " + t.path("real/file.txt")},
      {t.path("real") + std::string("\0x", 2), std::string(qw::nul_in_path_text)},
  };
  for (const auto& c : cases) {
    const auto result = qw::list_project_files(c.root);
    ASSERT_FALSE(result.ok()) << c.root;
    EXPECT_EQ(result.error(), c.error) << c.root;
  }
}

TEST(ProjectListing, OddNamesAreListedLossily) {
  TempTree t;
  t.dir("sub\xFF");
  t.file("sub\xFF/a\\b.TXT", "1");
  t.file("x\x80", "1");               // walked first: 0x80 < 0xEE
  t.file("x\xEE\x80\x80", "12");       // U+E000
  t.file("x\xFF", "123");              // same lossy path as x\x80
  t.file("name\x01\n.c", "");
  // "name\x01\n.c" is valid UTF-8 and so is kept unchanged. The backslash stays part of the name
  // "a\\b.TXT". Sizes 1 and 3 at indexes 3 and 4 show that "x\x80" keeps its place before "x\xFF".
  const auto listing = listed(t.root());
  // By path, U+FFFD sorts after U+E000; equal paths keep the walk's byte order.
  const Paths expected = {"name\x01\n.c", "sub\xEF\xBF\xBD/a\\b.TXT", "x\xEE\x80\x80", "x\xEF\xBF\xBD",
                          "x\xEF\xBF\xBD"};
  ASSERT_EQ(file_paths(listing), expected);
  EXPECT_EQ(listing.files[1].name, "a\\b.TXT");
  EXPECT_EQ(listing.files[1].extension, ".txt");
  EXPECT_EQ(listing.files[3].size, 1u);
  EXPECT_EQ(listing.files[4].size, 3u);
  // Only the records whose path does not show the stored bytes carry them.
  const std::vector<std::optional<std::string>> raw_paths = {std::nullopt, "sub\xFF/a\\b.TXT", std::nullopt,
                                                             "x\x80", "x\xFF"};
  for (std::size_t i = 0; i < raw_paths.size(); ++i) EXPECT_EQ(listing.files[i].raw_path, raw_paths[i]) << i;
}

TEST(ProjectListing, EqualPathsKeepTheWalkOrder) {
  // 64 names that differ only in one invalid byte all read as "x" + U+FFFD; enough of
  // them that an unstable sort would scramble their byte order.
  TempTree t;
  t.file("a");
  t.file("z");
  // 0x80 through 0xBF gives 64 files, each sized byte - 0x80. So the file at index i having size i
  // - 1 proves the walk's byte order survived the sort.
  for (int byte = 0x80; byte <= 0xBF; ++byte) {
    t.file("x" + std::string(1, static_cast<char>(byte)), std::string(byte - 0x80, '.'));
  }
  const auto listing = listed(t.root());
  ASSERT_EQ(listing.files.size(), 66u);
  EXPECT_EQ(listing.files.front().path, "a");
  EXPECT_EQ(listing.files.back().path, "z");
  for (std::size_t i = 1; i <= 64; ++i) {
    EXPECT_EQ(listing.files[i].path, "x\xEF\xBF\xBD");
    EXPECT_EQ(listing.files[i].size, i - 1);
  }
}

TEST(ProjectListing, DeepTreeBeyondPathMax) {
  TempTree t;
  // leaf is the path relative to the root, which is the form the listing reports.
  const std::string leaf = t.deep_file("", 40, std::string(200, 'd'), "leaf.c", "");  // 8000+ bytes of path
  const auto listing = listed(t.root());
  EXPECT_EQ(file_paths(listing), (Paths{leaf}));
  EXPECT_TRUE(listing.errors.empty());
}

// The listing's JSON, or "failed: " and the error, with the process's soft limit on open
// files at `limit`; with `free_slots`, every descriptor below the limit but that many is
// taken first. Run in a child, as it takes the limit down for the whole process.
std::string listed_under_file_limit(const std::string& root, rlim_t limit, std::optional<int> free_slots = {}) {
  return qw::test::run_in_child([&] {
    // Only the soft limit is lowered; the hard limit stays as it was.
    rlimit current{};
    ::getrlimit(RLIMIT_NOFILE, &current);
    const rlimit lowered{limit, current.rlim_max};
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) return std::string("setrlimit failed");
    if (free_slots) {
      std::vector<int> taken;
      // Opens /dev/null until open fails, then closes free_slots of those descriptors, leaving
      // exactly that many slots.
      for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
      for (int i = 0; i < *free_slots; ++i) {
        ::close(taken.back());
        taken.pop_back();
      }
    }
    auto result = qw::list_project_files(root);
    return result.ok() ? records_json(result.value()) : "failed: " + result.error();
  });
}

TEST(ProjectListing, DepthBeyondTheOpenFileLimit) {
  // 1,100 levels under the desktop's usual soft limit of 1,024 open files.
  TempTree t;
  std::string relative;
  for (int level = 0; level < 1100; ++level) {
    // "d/d/.../d", 1100 levels deep; the listing must not hold one descriptor per level.
    relative += (relative.empty() ? "" : "/") + std::string("d");
  }
  // mkdir -p creates every level in one call.
  ASSERT_EQ(std::system(("mkdir -p " + t.path(relative)).c_str()), 0);
  t.file(relative + "/leaf");
  EXPECT_EQ(listed_under_file_limit(t.root(), 1024), R"j({"files":[{"path":")j" + relative + R"j(/leaf","name":"leaf","extension":"","size":0}],"errors":[]})j");
}

TEST(ProjectListing, AnOpenFileLimitHitAnywayGivesARecord) {
  TempTree t;
  t.file("a.txt");
  t.dir("sub");
  t.dir("sub/deeper");
  t.dir("sub/deeper/still");
  t.file("sub/deeper/still/c.txt");
  const std::string a = R"j({"path":"a.txt","name":"a.txt","extension":".txt","size":0})j";
  const std::string too_many = R"j("message":"Too many open files (os error 24)","kind":"readdir"})j";
  struct Case {
    int free_slots;
    std::string reply;
  };
  // With 0 free slots the root itself cannot be opened and the whole listing fails. With 1 free
  // slot the root opens but cannot be read, giving a "." record. With 2 free slots a.txt is listed
  // and "sub" fails.
  const std::vector<Case> cases = {
      {0, "failed: Too many open files (os error 24)"},
      {1, R"j({"files":[],"errors":[{"path":".",)j" + too_many + "]}"},
      {2, R"j({"files":[)j" + a + R"j(],"errors":[{"path":"sub",)j" + too_many + "]}"},
      // The root's descriptor, one directory and the next one down: enough for any depth.
      {3, R"j({"files":[)j" + a +
              R"j(,{"path":"sub/deeper/still/c.txt","name":"c.txt","extension":".txt","size":0}],"errors":[]})j"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(listed_under_file_limit(t.root(), 64, c.free_slots), c.reply) << c.free_slots << " free";
  }
}

TEST(ProjectListing, UnlistableDirectoriesBecomeRecordsInWalkOrder) {
  TempTree t;
  t.dir("p");
  t.dir("p/a");
  t.link("x", "p/a/a-link");
  t.dir("p/a/b", 0);
  t.link("x", "p/a/c-link");
  t.file("p/a/d.txt");
  // Listable but not searchable: the names can be read, nothing behind them.
  t.dir("p/a/e");
  t.file("p/a/e/f.txt");
  t.dir("p/a/e/g");
  t.link("x", "p/a/e/h-link");
  ::chmod(t.path("p/a/e").c_str(), 0444);
  t.dir("closed", 0);
  const auto outcome = qw::test::run_unprivileged([&] {
    std::string text;
    for (const std::string& root : {t.path("p"), t.path("closed")}) {
      auto result = qw::list_project_files(root);
      text += (result.ok() ? records_json(result.value()) : "failed: " + result.error()) + "\n";
    }
    return text;
  });
  if (!outcome) GTEST_SKIP() << "cannot run as an unprivileged user";
  // Symlink and readdir records interleave in walk order. A root that cannot be read yields a "."
  // record instead of a failure.
  EXPECT_EQ(*outcome,
            R"j({"files":[{"path":"a/d.txt","name":"d.txt","extension":".txt","size":0}],"errors":[)j"
            R"j({"path":"a/a-link","message":"Symbolic link skipped","kind":"symlink"},)j"
            R"j({"path":"a/b","message":"Permission denied (os error 13)","kind":"readdir"},)j"
            R"j({"path":"a/c-link","message":"Symbolic link skipped","kind":"symlink"},)j"
            R"j({"path":"a/e","message":"Permission denied (os error 13)","kind":"readdir"},)j"
            R"j({"path":"a/e/g","message":"Permission denied (os error 13)","kind":"readdir"},)j"
            R"j({"path":"a/e/h-link","message":"Symbolic link skipped","kind":"symlink"}]})j"
            "\n"
            R"j({"files":[],"errors":[{"path":".","message":"Permission denied (os error 13)","kind":"readdir"}]})j"
            "\n");
}

TEST(ProjectListing, ABindMountOfAFolderAlreadyWalkedIsRecordedAsALink) {
  struct Case {
    const char* what;
    std::string mounted, on;  // inside the root p
    std::string listing;
  };
  // Each case bind-mounts a folder already in the walk somewhere else inside p. The mount point is
  // recorded as a skipped link instead of being walked a second time.
  const std::vector<Case> cases = {
      {"the root mounted inside itself", "", "sub/loop",
       R"j({"files":[{"path":"a.txt","name":"a.txt","extension":".txt","size":0},)j"
       R"j({"path":"sub/b.txt","name":"b.txt","extension":".txt","size":0}],)j"
       R"j("errors":[{"path":"sub/loop","message":"Symbolic link skipped","kind":"symlink"}]})j"},
      {"a folder mounted beside itself", "sub", "sub2",
       R"j({"files":[{"path":"a.txt","name":"a.txt","extension":".txt","size":0},)j"
       R"j({"path":"sub/b.txt","name":"b.txt","extension":".txt","size":0}],)j"
       R"j("errors":[{"path":"sub2","message":"Symbolic link skipped","kind":"symlink"}]})j"},
  };
  for (const auto& c : cases) {
    TempTree t;
    t.dir("p");
    t.file("p/a.txt");
    t.dir("p/sub");
    t.file("p/sub/b.txt");
    t.dir("p/" + c.on);
    const std::string outcome = qw::test::run_in_child([&] {
      // Making "/" recursively private in the child's own namespace keeps the bind mount from
      // reaching the parent. Any failure gives "skip".
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount(t.path("p/" + c.mounted).c_str(), t.path("p/" + c.on).c_str(), nullptr, MS_BIND, nullptr) != 0) {
        return std::string("skip");
      }
      auto result = qw::list_project_files(t.path("p"));
      return result.ok() ? records_json(result.value()) : "failed: " + result.error();
    });
    if (outcome == "skip") GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(outcome, c.listing) << c.what;
  }
}

TEST(ProjectListing, EmptyRoot) {
  TempTree t;
  // An empty root gives empty arrays rather than an error.
  EXPECT_EQ(records_json(listed(t.root())), R"j({"files":[],"errors":[]})j");
}

}  // namespace
