#include "core/unicode_lower_case.h"

#include <stdexcept>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>

namespace qw {

std::string lower_case_full(std::string_view valid_utf8) {
  std::string out;
  out.reserve(valid_utf8.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode error = U_ZERO_ERROR;
  // The root locale: no Turkish or Lithuanian rules, whatever the process's locale.
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(valid_utf8.data(), static_cast<int32_t>(valid_utf8.size())),
                            sink, nullptr, error);
  if (U_FAILURE(error)) throw std::runtime_error(std::string("lower-casing failed: ") + u_errorName(error));
  return out;
}

}  // namespace qw
