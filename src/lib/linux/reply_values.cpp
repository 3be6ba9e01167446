#include "linux/reply_values.h"

#include <string>

#include "core/base64_text.h"
#include "core/utf8_text.h"

namespace qw::linux_host {
namespace {

bool is_ascii(const std::vector<std::uint8_t>& bytes) {
  std::uint8_t seen = 0;
  for (const std::uint8_t byte : bytes) seen |= byte;
  return seen < 0x80;
}

// A JS string of exactly this text, which must be well-formed UTF-8 (NULs included).
JSCValue* js_string_of_utf8(JSCContext* context, const void* data, std::size_t size) {
  GBytes* wrapped = g_bytes_new_static(data, size);
  JSCValue* value = jsc_value_new_string_from_bytes(context, wrapped);
  g_bytes_unref(wrapped);
  return value;
}

}  // namespace

JSCValue* js_object_with(JSCContext* context, const char* key, JSCValue* value) {
  JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
  jsc_value_object_set_property(object, key, value);
  g_object_unref(value);
  return object;
}

// The bytes as {text} when they are all ASCII (most source files), else as {base64}.
// WebKit carries a reply's value as plain values only (a typed array arrives as an
// object of numbered keys), and of strings an all-ASCII one is the cheapest to make and
// to carry: one character per byte as it is, or base64's four per three. The page turns
// either back into bytes natively.
JSCValue* js_bytes(JSCContext* context, const std::vector<std::uint8_t>& bytes) {
  if (is_ascii(bytes)) return js_object_with(context, "text", js_string_of_utf8(context, bytes.data(), bytes.size()));
  const std::string text = base64_text(bytes);
  return js_object_with(context, "base64", js_string_of_utf8(context, text.data(), text.size()));
}

// A JS string of the whole text, NULs included. JavaScriptCore takes only well-formed
// UTF-8, and a file name may be any bytes, so ill-formed sequences become U+FFFD.
JSCValue* js_string(JSCContext* context, std::string_view text) {
  std::string repaired;
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) {
    repaired = utf8::lossy(text);
    text = repaired;
  }
  return js_string_of_utf8(context, text.data(), text.size());
}

}  // namespace qw::linux_host
