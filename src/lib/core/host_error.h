#pragma once
// The one text with which a failed command rejects its call.

#include <string>
#include <utility>
#include <variant>

namespace qw {

// For an object that is neither a regular file nor a directory, where a command reads
// or replaces one; followed by the path.
inline constexpr const char* not_regular_file_text = "Not a regular file: ";

// English, locale-independent system message + " (os error N)".
std::string os_error_text(int error_number);

// os_error_text for the current errno.
std::string last_os_error_text();

// A command body's outcome: its value, or the host error text.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  static Result failure(std::string error) { return Result(std::in_place_index<1>, std::move(error)); }
  bool ok() const { return state_.index() == 0; }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const std::string& error() const { return std::get<1>(state_); }

 private:
  // T need not be default-constructible (a reference_wrapper, a tuple of them).
  Result(std::in_place_index_t<1> failed, std::string error) : state_(failed, std::move(error)) {}
  std::variant<T, std::string> state_;
};

struct Unit {};

}  // namespace qw
