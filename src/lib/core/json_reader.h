#pragma once
// Reads command arguments from the JSON text the page sends: the members of the top-level
// object are indexed once, and each argument's value is read on demand in the kind the
// command asks for. Mismatches are described in words the page can show.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/host_error.h"

namespace qw::json {

class ObjectMembers {
 public:
  // A payload that is not an object has no members; text that is not JSON at all keeps
  // the reader's description in syntax_error().
  static ObjectMembers parse(std::string_view text);

  // The raw JSON text of the member's value; the last one when a key repeats.
  std::optional<std::string_view> find(std::string_view key) const;
  const std::optional<std::string>& syntax_error() const { return syntax_error_; }

 private:
  std::vector<std::pair<std::string, std::string_view>> members_;
  std::optional<std::string> syntax_error_;
};

// Each takes the raw text of one well-formed value (as ObjectMembers::find gives it).
Result<std::string> read_string(std::string_view value);
// Null reads as absent.
Result<std::optional<std::string>> read_optional_string(std::string_view value);
// The raw text of each element of an array, in order.
Result<std::vector<std::string_view>> read_array_elements(std::string_view value);
// An array of integers 0 to 255 written without fraction or exponent.
Result<std::vector<std::uint8_t>> read_byte_array(std::string_view value);

// A whole number written without sign, fraction or exponent; a larger one than 2^64 - 1
// reads as 2^64 - 1. Null reads as absent.
Result<std::optional<std::uint64_t>> read_optional_count(std::string_view value);

// "null", "integer `5`", "string \"a\"", "sequence", … for a mismatch description.
std::string describe_value(std::string_view value);

}  // namespace qw::json
