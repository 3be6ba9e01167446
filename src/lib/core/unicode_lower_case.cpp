#include "core/unicode_lower_case.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "core/unicode_lower_case_data.h"
#include "core/utf8_text.h"

namespace qw {

namespace {

using unicode_data::CodePointRange;

constexpr char32_t capital_sigma = 0x03A3;
constexpr char32_t final_sigma = 0x03C2;

bool in_ranges(std::span<const CodePointRange> ranges, char32_t cp) {
  const auto it = std::upper_bound(ranges.begin(), ranges.end(), cp,
                                   [](char32_t value, const CodePointRange& r) { return value < r.first; });
  return it != ranges.begin() && cp <= std::prev(it)->last;
}

// Skipping case-ignorable characters, is the first other character a cased one?
template <typename It>
bool cased_after_ignorables(It first, It last) {
  for (; first != last; ++first) {
    if (in_ranges(unicode_data::case_ignorable_ranges, *first)) continue;
    return in_ranges(unicode_data::cased_ranges, *first);
  }
  return false;
}

bool ends_word(const std::vector<char32_t>& text, std::size_t i) {
  const auto at = text.begin() + static_cast<std::ptrdiff_t>(i);
  return cased_after_ignorables(std::make_reverse_iterator(at), text.rend()) &&
         !cased_after_ignorables(at + 1, text.end());
}

}  // namespace

std::string lower_case_full(std::string_view valid_utf8) {
  const std::vector<char32_t> text = utf8::decode(valid_utf8);
  const auto& mappings = unicode_data::lower_mappings;
  std::string out;
  out.reserve(valid_utf8.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t cp = text[i];
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp));
      continue;
    }
    if (cp == capital_sigma && ends_word(text, i)) {
      utf8::append(out, final_sigma);
      continue;
    }
    const auto it = std::lower_bound(mappings.begin(), mappings.end(), cp,
                                     [](const unicode_data::LowerMapping& m, char32_t value) { return m.from < value; });
    if (it != mappings.end() && it->from == cp) {
      for (std::uint8_t k = 0; k < it->length; ++k) utf8::append(out, it->to[k]);
    } else {
      utf8::append(out, cp);
    }
  }
  return out;
}

}  // namespace qw
