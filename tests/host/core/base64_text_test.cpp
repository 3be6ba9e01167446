/*
 * Checks that base64_text writes standard base64 with "=" padding, and that base64_bytes reads
 * back exactly that form and gives nullopt for anything else.
 */
#include "core/base64_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64Text, WritesTheStandardFormWithPadding) {
  const struct {
    std::vector<std::uint8_t> bytes;
    std::string text;
  } cases[] = {
      {{}, ""},
      {bytes_of("f"), "Zg=="},
      {bytes_of("fo"), "Zm8="},
      {bytes_of("foo"), "Zm9v"},
      {bytes_of("foob"), "Zm9vYg=="},
      {bytes_of("fooba"), "Zm9vYmE="},
      {bytes_of("foobar"), "Zm9vYmFy"},
      {{0x00}, "AA=="},
      {{0x00, 0x00, 0x00}, "AAAA"},
      {{0xFF, 0xFF, 0xFF}, "////"},
      {{0xFB, 0xEF, 0xBE, 0xFF}, "++++/w=="},
      {{0x80, 0x7F, 0x01, 0xFE, 0x10}, "gH8B/hA="},
  };
  for (const auto& c : cases) {
    // Each case also goes the other way: reading the text back must give the same bytes, compared
    // as a string.
    EXPECT_EQ(qw::base64_text(c.bytes), c.text) << c.text;
    EXPECT_EQ(qw::base64_bytes(c.text), std::string(c.bytes.begin(), c.bytes.end())) << c.text;
  }
}

TEST(Base64Text, ReadsBackOnlyTheFormItWrites) {
  // Each is refused: missing, short or extra padding, padding in front or in the middle, blanks, a
  // newline, the URL-safe letters, an embedded NUL, and last letters whose unused low bits are not
  // zero.
  for (const std::string& text : std::vector<std::string>{"Zg", "Zg=", "Zm9", "Z===", "=Zg=", "Zg==Zg==", "Zm 9v", "Zm9v\n", "Zm-v", "Zm_v",
                                 "Zh==", "Zm9=", std::string("Zm\0v", 4)}) {
    EXPECT_EQ(qw::base64_bytes(text), std::nullopt) << text;
  }
}

}  // namespace
