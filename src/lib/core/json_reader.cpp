/*
 * Validates JSON by recursive descent without building a tree. Cursor walks the text and throws
 * SyntaxError on the first fault, and every public entry that scans catches it and returns its
 * message as error text. ObjectMembers::parse keeps each top-level member's decoded key and a view
 * of its raw value text. The read_* functions then decode one such slice on demand. Those views
 * point into the parsed text, so that text must outlive the ObjectMembers and any slices taken
 * from it.
 */
#include "core/json_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "core/utf8_text.h"

namespace qw::json {
namespace {

// Deeper nesting than any argument needs is refused rather than risking the stack.
constexpr int max_depth = 128;

// Thrown only through Cursor::fail; it never leaves the public functions below, which turn it into
// a failure text.
struct SyntaxError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A plain copyable value: a copy serves as a lookahead that is kept only by assigning it back.
// text_ is public so that scanners can slice raw runs and whole values out of it.
class Cursor {
 public:
  explicit Cursor(std::string_view text, std::size_t pos = 0) : text_(text), pos_(pos) {}

  std::size_t pos() const { return pos_; }
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  char take() {
    if (at_end()) fail("unexpected end of input");
    return text_[pos_++];
  }
  void skip_blanks() {
    while (!at_end()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }
  void expect(char wanted) {
    if (take() != wanted) fail(std::string("expected `") + wanted + "`");
  }
  // The position is 1-based from the current place, so after a take() it lies past the offending
  // character: expecting `{` in "x" reports position 2.
  [[noreturn]] void fail(const std::string& what) const {
    throw SyntaxError(what + " at position " + std::to_string(pos_ + 1));
  }

  std::string_view text_;

 private:
  std::size_t pos_;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads exactly four hex digits, most significant first: "00e9" gives 0xE9 = 233. Input that ends
// early fails inside take().
unsigned read_hex4(Cursor& cursor) {
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_value(cursor.take());
    if (digit < 0) cursor.fail("invalid \\u escape");
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

// A high surrogate's low half, when the text at the cursor is one (`\uDC00` to `\uDFFF`),
// taken; else nothing is taken.
std::optional<unsigned> take_low_surrogate(Cursor& cursor) {
  Cursor ahead = cursor;
  if (ahead.peek() != '\\') return std::nullopt;
  ahead.take();
  if (ahead.peek() != 'u') return std::nullopt;
  ahead.take();
  const unsigned low = read_hex4(ahead);
  if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
  cursor = ahead;
  return low;
}

// Reads a string from its opening quotation mark; decodes into `out` when given. A lone
// surrogate is well-formed JSON but names no character, so no path could hold it: it is
// refused where the string is decoded, and only there, so that one such value spoils
// nothing around it. A key holding one reads as U+FFFD in its place and matches no key.
void scan_string(Cursor& cursor, std::string* out, bool lone_surrogate_is_error = true) {
  cursor.expect('"');
  for (;;) {
    // Unescaped characters are copied in runs rather than one byte at a time.
    const std::size_t run_start = cursor.pos();
    while (!cursor.at_end()) {
      const auto c = static_cast<unsigned char>(cursor.peek());
      // Stops at a quote, a backslash or a byte below 0x20. Bytes of 0x80 and above pass
      // unchanged, and their UTF-8 is not checked here.
      if (c == '"' || c == '\\' || c < 0x20) break;
      cursor.take();
    }
    if (out) out->append(cursor.text_.substr(run_start, cursor.pos() - run_start));
    // take() throws at end of input, so an unterminated string fails here.
    const char c = cursor.take();
    if (c == '"') return;
    if (c != '\\') cursor.fail("control character in string");
    const char escape = cursor.take();
    char plain = 0;
    switch (escape) {
      case '"': plain = '"'; break;
      case '\\': plain = '\\'; break;
      case '/': plain = '/'; break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      case 'u': {
        unsigned unit = read_hex4(cursor);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const auto low = high ? take_low_surrogate(cursor) : std::nullopt;
        if (low) {
          unit = 0x10000 + ((unit - 0xD800) << 10) + (*low - 0xDC00);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
          // When only validating, a lone surrogate is passed over, so a value that is never
          // decoded does not fail the whole payload.
          if (!out) continue;
          // Keys are scanned with this flag off and get U+FFFD instead of an error.
          if (lone_surrogate_is_error) cursor.fail("lone surrogate in \\u escape");
          unit = 0xFFFD;
        }
        if (out) utf8::append(*out, unit);
        continue;
      }
      default:
        cursor.fail("invalid escape");
    }
    if (out) out->push_back(plain);
  }
}

void scan_digits(Cursor& cursor) {
  if (!is_digit(cursor.peek())) cursor.fail("invalid number");
  while (is_digit(cursor.peek())) cursor.take();
}

// Follows the JSON number grammar: an optional minus, then a single 0 or a run of digits, then an
// optional fraction and exponent that each need at least one digit. In "01" only the 0 is taken,
// and the 1 then fails in the caller.
void scan_number(Cursor& cursor) {
  if (cursor.peek() == '-') cursor.take();
  if (cursor.peek() == '0') {
    cursor.take();
  } else {
    scan_digits(cursor);
  }
  if (cursor.peek() == '.') {
    cursor.take();
    scan_digits(cursor);
  }
  if (cursor.peek() == 'e' || cursor.peek() == 'E') {
    cursor.take();
    if (cursor.peek() == '+' || cursor.peek() == '-') cursor.take();
    scan_digits(cursor);
  }
}

// Compares character by character, so "tru" fails through take() at the end of input.
void scan_literal(Cursor& cursor, std::string_view word) {
  for (char wanted : word) {
    if (cursor.take() != wanted) cursor.fail("invalid literal");
  }
}

void scan_value(Cursor& cursor, int depth);

// Hands on_member each decoded key and the raw text of its value, duplicates included. An empty
// object is handled before the loop, so a trailing comma fails when scan_string expects a quote.
template <typename OnMember>
void scan_object(Cursor& cursor, int depth, OnMember on_member) {
  cursor.expect('{');
  cursor.skip_blanks();
  if (cursor.peek() == '}') {
    cursor.take();
    return;
  }
  for (;;) {
    cursor.skip_blanks();
    std::string key;
    scan_string(cursor, &key, false);
    cursor.skip_blanks();
    cursor.expect(':');
    cursor.skip_blanks();
    const std::size_t value_start = cursor.pos();
    scan_value(cursor, depth + 1);
    // The slice ends where the value ends, before any blanks that follow it.
    on_member(std::move(key), cursor.text_.substr(value_start, cursor.pos() - value_start));
    cursor.skip_blanks();
    const char c = cursor.take();
    if (c == '}') return;
    if (c != ',') cursor.fail("expected `,` or `}`");
  }
}

template <typename OnElement>
void scan_array(Cursor& cursor, int depth, OnElement on_element) {
  cursor.expect('[');
  cursor.skip_blanks();
  if (cursor.peek() == ']') {
    cursor.take();
    return;
  }
  for (;;) {
    cursor.skip_blanks();
    const std::size_t value_start = cursor.pos();
    scan_value(cursor, depth + 1);
    on_element(cursor.text_.substr(value_start, cursor.pos() - value_start));
    cursor.skip_blanks();
    const char c = cursor.take();
    if (c == ']') return;
    if (c != ',') cursor.fail("expected `,` or `]`");
  }
}

// The top value is at depth 0 and each container adds one, so any value at depth 129 is refused,
// even a scalar.
void scan_value(Cursor& cursor, int depth) {
  if (depth > max_depth) cursor.fail("recursion limit exceeded");
  const char c = cursor.peek();
  switch (c) {
    // Nested containers are only validated: their callbacks ignore what they are given.
    case '{': scan_object(cursor, depth, [](std::string&&, std::string_view) {}); return;
    case '[': scan_array(cursor, depth, [](std::string_view) {}); return;
    case '"': scan_string(cursor, nullptr); return;
    case 't': scan_literal(cursor, "true"); return;
    case 'f': scan_literal(cursor, "false"); return;
    case 'n': scan_literal(cursor, "null"); return;
    default:
      if (c == '-' || is_digit(c)) {
        scan_number(cursor);
        return;
      }
      cursor.fail("expected value");
  }
}

// Any '.', 'e' or 'E' marks the number as fractional, whatever its place in the text.
bool is_fractional(std::string_view number) {
  return number.find_first_of(".eE") != std::string_view::npos;
}

// An integer element, even 300 or -1, is reported as an invalid value; anything else is reported
// as an invalid type. element is never empty, because scan_value either consumed text or threw.
std::string element_refusal(std::string_view element) {
  const char c = element.front();
  if ((c == '-' || is_digit(c)) && !is_fractional(element)) {
    return "invalid value: integer `" + std::string(element) + "`, expected u8";
  }
  return "invalid type: " + describe_value(element) + ", expected u8";
}

}  // namespace

// A top-level value that is not an object is validated and leaves no members.
ObjectMembers ObjectMembers::parse(std::string_view text) {
  ObjectMembers result;
  try {
    Cursor cursor(text);
    cursor.skip_blanks();
    if (cursor.peek() == '{') {
      scan_object(cursor, 0, [&](std::string&& key, std::string_view value) {
        result.members_.emplace_back(std::move(key), value);
      });
    } else {
      scan_value(cursor, 0);
    }
    cursor.skip_blanks();
    if (!cursor.at_end()) cursor.fail("trailing characters");
  } catch (const SyntaxError& error) {
    // Members gathered before the fault are dropped, so a failed parse never answers find().
    result.members_.clear();
    result.syntax_error_ = error.what();
  }
  return result;
}

// Searches from the back, so the last of any repeated keys wins.
std::optional<std::string_view> ObjectMembers::find(std::string_view key) const {
  for (auto member = members_.rbegin(); member != members_.rend(); ++member) {
    if (member->first == key) return member->second;
  }
  return std::nullopt;
}

Result<std::string> read_string(std::string_view value) {
  if (value.empty() || value.front() != '"') {
    return Result<std::string>::failure("invalid type: " + describe_value(value) + ", expected a string");
  }
  std::string text;
  // Decoding never lengthens the text: two-character escapes yield one byte, six-character ones at
  // most three, and a twelve-character pair yields four.
  text.reserve(value.size());
  Cursor cursor(value);
  try {
    scan_string(cursor, &text);
  } catch (const SyntaxError& error) {
    return Result<std::string>::failure(error.what());
  }
  return text;
}

Result<std::optional<std::string>> read_optional_string(std::string_view value) {
  using Answer = Result<std::optional<std::string>>;
  // Matches exactly "null": slices taken from find() carry no surrounding blanks.
  if (value == "null") return Answer(std::optional<std::string>());
  auto text = read_string(value);
  if (!text.ok()) return Answer::failure(text.error());
  return Answer(std::optional<std::string>(std::move(text.value())));
}

Result<std::vector<std::string_view>> read_array_elements(std::string_view value) {
  using Answer = Result<std::vector<std::string_view>>;
  if (value.empty() || value.front() != '[') {
    return Answer::failure("invalid type: " + describe_value(value) + ", expected a sequence");
  }
  std::vector<std::string_view> elements;
  try {
    Cursor cursor(value);
    // The elements are views into value.
    scan_array(cursor, 0, [&](std::string_view element) { elements.push_back(element); });
  } catch (const SyntaxError& error) {
    return Answer::failure(error.what());
  }
  return elements;
}

Result<std::vector<std::uint8_t>> read_byte_array(std::string_view value) {
  using Answer = Result<std::vector<std::uint8_t>>;
  if (value.empty() || value.front() != '[') {
    return Answer::failure("invalid type: " + describe_value(value) + ", expected a sequence");
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size() / 4 + 1);
  try {
    // Starts at 1, past the '[' checked above.
    Cursor cursor(value, 1);
    cursor.skip_blanks();
    if (cursor.peek() == ']') return bytes;
    for (;;) {
      cursor.skip_blanks();
      const std::size_t start = cursor.pos();
      // Fast path: a plain decimal integer, the only form that is accepted.
      unsigned number = 0;
      bool plain = false;
      if (is_digit(cursor.peek())) {
        while (is_digit(cursor.peek())) {
          const unsigned digit = static_cast<unsigned>(cursor.take() - '0');
          // Accumulation stops once the number passes 255, so a long digit run cannot overflow.
          // The number then stays above 255, and the element is refused.
          if (number <= 255) number = number * 10 + digit;
        }
        const char next = cursor.peek();
        // "1.5" reads 1 and then sees '.', so it is not plain, and neither is "256".
        plain = number <= 255 && next != '.' && next != 'e' && next != 'E';
      }
      if (!plain) {
        // Rescans the element with the full scanner, so the refusal quotes the whole element
        // ("1.5", "-1", "\"a\""). A malformed element throws a syntax error instead.
        Cursor element(value, start);
        scan_value(element, 1);
        return Answer::failure(element_refusal(value.substr(start, element.pos() - start)));
      }
      bytes.push_back(static_cast<std::uint8_t>(number));
      cursor.skip_blanks();
      const char c = cursor.take();
      if (c == ']') return bytes;
      if (c != ',') cursor.fail("expected `,` or `]`");
    }
  } catch (const SyntaxError& error) {
    return Answer::failure(error.what());
  }
}

Result<std::optional<std::uint64_t>> read_optional_count(std::string_view value) {
  using Answer = Result<std::optional<std::uint64_t>>;
  if (value == "null") return Answer(std::optional<std::uint64_t>());
  // Refuses an empty value as well as any sign, fraction or exponent.
  const bool digits_only = !value.empty() && std::all_of(value.begin(), value.end(), is_digit);
  if (!digits_only) return Answer::failure("invalid type: " + describe_value(value) + ", expected a whole number");
  std::uint64_t number = 0;
  for (const char digit : value) {
    const auto next = static_cast<std::uint64_t>(digit - '0');
    // Checks that number * 10 + next would not exceed UINT64_MAX. 18446744073709551616 (2^64)
    // therefore saturates to 2^64 - 1.
    if (number > (UINT64_MAX - next) / 10) return Answer(std::optional<std::uint64_t>(UINT64_MAX));
    number = number * 10 + next;
  }
  return Answer(std::optional<std::uint64_t>(number));
}

// Chooses by the first character alone: empty gives "nothing", and anything else is taken to be a
// number. A string is quoted raw, with its escapes as written.
std::string describe_value(std::string_view value) {
  if (value.empty()) return "nothing";
  switch (value.front()) {
    case 'n': return "null";
    case 't':
    case 'f': return "boolean `" + std::string(value) + "`";
    case '"': return "string " + std::string(value);
    case '[': return "sequence";
    case '{': return "map";
    default:
      return (is_fractional(value) ? "floating point `" : "integer `") + std::string(value) + "`";
  }
}

}  // namespace qw::json
