/*
 * Tests the JSON text helpers: string_text quotes its input and escapes only the double quote, the
 * backslash and control bytes below 0x20, passing DEL and non-ASCII bytes through unchanged, while
 * byte_array_text writes each byte as an unspaced decimal.
 */
#include "core/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct StringCase {
  std::string input;
  std::string expected;
};

TEST(JsonText, StringEscapesOnlyWhatJsonRequires) {
  const std::vector<StringCase> cases = {
      {"", R"("")"},
      {"plain/path.txt", R"("plain/path.txt")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x1b\x1f", 4), R"("\u0000\u0001\u001b\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"中文 é", "\"中文 é\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qw::json::string_text(c.input), c.expected) << c.input;
  }
}

// An empty vector still yields brackets, and 255 shows bytes print as unsigned values.
TEST(JsonText, ByteArrayIsCompactDecimal) {
  EXPECT_EQ(qw::json::byte_array_text({}), "[]");
  const std::vector<std::uint8_t> bytes = {0, 9, 10, 99, 100, 255};
  EXPECT_EQ(qw::json::byte_array_text(bytes), "[0,9,10,99,100,255]");
}

}  // namespace
