/*
 * Checks write_project_listing_json against exact expected text, so key order, the absence of
 * whitespace and every escape are part of what is tested. Each case builds a ProjectListing by
 * aggregate initialization, files first and errors second, and the whole output string must match.
 */
#include "core/listing_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A file entry is initialized as path, name, extension, size and raw path; an error entry as path,
// message and kind.
struct Case {
  // Label printed when a case fails, since the listings themselves are hard to read in test
  // output.
  const char* what;
  qw::ProjectListing listing;
  std::string expected;
};

// Files always come before errors, and both arrays appear even when empty. The raw path, written
// as base64 under the key "rawPath", appears only when that field is non-empty. A size of 2^64-1
// must print as a full unsigned decimal. In messages, backslash, quote, newline, carriage return,
// tab and 0x1b are escaped, while DEL and multibyte characters stay raw.
TEST(ListingJson, ExactText) {
  const std::vector<Case> cases = {
      {"empty", {}, R"j({"files":[],"errors":[]})j"},
      {"errors only",
       {{}, {{".", "Permission denied (os error 13)", "readdir"}}},
       R"j({"files":[],"errors":[{"path":".","message":"Permission denied (os error 13)","kind":"readdir"}]})j"},
      {"one file and one link",
       {{{"index.html", "index.html", ".html", 415, {}}}, {{"assets", "Symbolic link skipped", "symlink"}}},
       R"j({"files":[{"path":"index.html","name":"index.html","extension":".html","size":415}],)j"
       R"j("errors":[{"path":"assets","message":"Symbolic link skipped","kind":"symlink"}]})j"},
      {"sizes at both ends, no extension, nested path",
       {{{"a/b/Makefile", "Makefile", "", 0, {}}, {"a/big", "big", "", 18446744073709551615ull, {}}}, {}},
       R"j({"files":[{"path":"a/b/Makefile","name":"Makefile","extension":"","size":0},)j"
       R"j({"path":"a/big","name":"big","extension":"","size":18446744073709551615}],"errors":[]})j"},
      {"non-ASCII unescaped",
       {{{"\xE4\xB8\xAD/\xEF\xBF\xBD.c", "\xEF\xBF\xBD.c", ".c", 1, {}}}, {}},
       "{\"files\":[{\"path\":\"\xE4\xB8\xAD/\xEF\xBF\xBD.c\",\"name\":\"\xEF\xBF\xBD.c\",\"extension\":\".c\","
       "\"size\":1}],\"errors\":[]}"},
      // Stored bytes that are not UTF-8 travel as base64 beside the path that shows them.
      {"a raw path",
       {{{"g/x\xEF\xBF\xBD.c", "x\xEF\xBF\xBD.c", ".c", 2, "g/x\xFF.c"}}, {}},
       "{\"files\":[{\"path\":\"g/x\xEF\xBF\xBD.c\",\"name\":\"x\xEF\xBF\xBD.c\",\"extension\":\".c\","
       "\"size\":2,\"rawPath\":\"Zy94/y5j\"}],\"errors\":[]}"},
      {"escapes",
       {{}, {{"a\\b\"c", "x\ny\rz\tq\x1b\x7f\xE2\x80\xA8\xE2\x80\xA9", "readdir"}}},
       "{\"files\":[],\"errors\":[{\"path\":\"a\\\\b\\\"c\",\"message\":\"x\\ny\\rz\\tq\\u001b\x7f\xE2\x80\xA8"
       "\xE2\x80\xA9\",\"kind\":\"readdir\"}]}"},
  };
  for (const auto& c : cases) EXPECT_EQ(qw::write_project_listing_json(c.listing), c.expected) << c.what;
}

}  // namespace
