// The host lower-cases file extensions as the page's String.toLowerCase does; the
// page's own engine (JavaScriptCore) is the reference, over every code point.
#include "core/unicode_lower_case.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <algorithm>
#include <string>

#include "core/utf8_text.h"

namespace {

// Every scalar value alone, after a cased letter before a capital sigma (is it
// case-ignorable?) and before a capital sigma (is it cased?), a space between samples.
std::string every_code_point_in_context() {
  constexpr char32_t capital_sigma = 0x03A3;
  std::string text;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    qw::utf8::append(text, cp);
    text += " A";
    qw::utf8::append(text, cp);
    qw::utf8::append(text, capital_sigma);
    text += ' ';
    qw::utf8::append(text, cp);
    qw::utf8::append(text, capital_sigma);
    text += ' ';
  }
  return text;
}

std::string page_lower_case(const std::string& text) {
  JSCContext* context = jsc_context_new();
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  JSCValue* string = jsc_value_new_string_from_bytes(context, bytes);
  JSCValue* lowered = jsc_value_object_invoke_method(string, "toLowerCase", G_TYPE_NONE);
  GBytes* out = jsc_value_to_string_as_bytes(lowered);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(out, &size));
  std::string result(data, size);
  g_bytes_unref(out);
  g_object_unref(lowered);
  g_object_unref(string);
  g_bytes_unref(bytes);
  g_object_unref(context);
  return result;
}

TEST(UnicodeLowerCase, AgreesWithThePageOverEveryCodePoint) {
  const std::string text = every_code_point_in_context();
  const std::string expected = page_lower_case(text);
  const std::string actual = qw::lower_case_full(text);
  ASSERT_GT(expected.size(), text.size() / 2) << "the page's engine gave no answer";
  if (actual == expected) return;
  const auto at = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  const auto offset = static_cast<std::size_t>(at.first - actual.begin());
  const std::size_t from = offset < 24 ? 0 : offset - 24;
  ADD_FAILURE() << "first difference at byte " << offset << ": host \"" << actual.substr(from, 48)
                << "\", page \"" << expected.substr(from, 48) << "\"";
}

}  // namespace
