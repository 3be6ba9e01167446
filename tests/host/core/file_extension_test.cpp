#include "core/file_extension.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "core/unicode_lower_case.h"
#include "core/utf8_text.h"

namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(FileExtension, LastDotRule) {
  const std::vector<Case> cases = {
      {"Main.RS", ".rs"},        {"archive.tar.GZ", ".gz"}, {"Makefile", ""},   {".gitignore", ""},
      {".env.LOCAL", ".local"},  {"..config", ".config"},   {"name.", "."},     {"..", ""},
      {"", ""},                  {".", ""},                 {"a.b\\c.D", ".d"}, {"x.\xE4\xB8\xAD", ".\xE4\xB8\xAD"},
  };
  for (const auto& c : cases) EXPECT_EQ(qw::file_extension(c.input), c.expected) << c.input;
}

TEST(FileExtension, FullUnicodeLowerCaseWhateverTheLocale) {
  const std::vector<Case> cases = {
      {"x.\xC3\x89", ".\xC3\xA9"},                       // É -> é
      {"x.\xC4\xB0", ".i\xCC\x87"},                      // İ -> i + U+0307, longer than its source
      {"x.I", ".i"},                                     // no Turkish dotless i
      {"x.\xE1\xBA\x9E", ".\xC3\x9F"},                   // ẞ -> ß
      {"x.\xC7\x85", ".\xC7\x86"},                       // title-case ǅ -> ǆ
      {"x.\xF0\x90\x90\x80", ".\xF0\x90\x90\xA8"},       // Deseret, beyond the BMP
      {"x.\xCE\x91\xCE\xA3", ".\xCE\xB1\xCF\x82"},       // ΑΣ -> ας: sigma ends the word
      {"x.\xCE\xA3", ".\xCF\x83"},                       // Σ alone: no cased letter before it
      {"x.\xCE\xA3\xCE\x91", ".\xCF\x83\xCE\xB1"},       // ΣΑ -> σα
      {"x.\xCE\x91\xCE\xA3'", ".\xCE\xB1\xCF\x82'"},     // an apostrophe is case-ignorable
      {"x.\xCE\x91\xCE\xA3'\xCE\x91", ".\xCE\xB1\xCF\x83'\xCE\xB1"},
      {"x.\xCE\x91'\xCE\xA3", ".\xCE\xB1'\xCF\x82"},
  };
  // The host never sets a locale, but nothing may depend on one either.
  const char* previous = std::setlocale(LC_ALL, "tr_TR.UTF-8");
  for (const auto& c : cases) EXPECT_EQ(qw::file_extension(c.input), c.expected) << c.input;
  if (previous) std::setlocale(LC_ALL, "C");
}

TEST(LossyUtf8, IllFormedSequencesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<Case> cases = {
      {"plain \xE4\xB8\xAD", "plain \xE4\xB8\xAD"},
      {"a\xFF" "b", "a" + fffd + "b"},
      {"\xC3", fffd},                                   // cut short at the end
      {"\xE4\xB8" "x", fffd + "x"},                     // a maximal subpart is one U+FFFD
      {"\xC0\xAF", fffd + fffd},                        // overlong
      {"\xED\xA0\x80", fffd + fffd + fffd},             // an encoded surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(qw::utf8::lossy(c.input), c.expected) << c.input;
}

}  // namespace
