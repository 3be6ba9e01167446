#include "linux/reply_values.h"

#include <string>
#include <variant>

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
WireMember wire_bytes(const std::vector<std::uint8_t>& bytes) {
  if (is_ascii(bytes)) return {"text", std::string(bytes.begin(), bytes.end())};
  return {"base64", base64_text(bytes)};
}

JSCValue* js_member(JSCContext* context, const WireMember& member) {
  return js_object_with(context, member.key, js_string(context, member.text));
}

PackedReadings pack_readings(reply::FileReadings readings) {
  PackedReadings packed;
  std::size_t total = 0;
  for (const auto& reading : readings) {
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&reading)) total += bytes->size() * 4 / 3 + 4;
  }
  packed.batch.reserve(total);
  packed.kinds.reserve(readings.size());
  for (auto& reading : readings) {
    if (!packed.kinds.empty()) packed.lengths += ',';
    if (auto* error = std::get_if<std::string>(&reading)) {
      packed.kinds += 'e';
      packed.lengths += '0';
      packed.errors.push_back(std::move(*error));
      continue;
    }
    if (std::holds_alternative<reply::NotCarried>(reading)) {
      packed.kinds += 'n';
      packed.lengths += '0';
      continue;
    }
    const std::vector<std::uint8_t> bytes = std::move(std::get<std::vector<std::uint8_t>>(reading));
    const std::size_t before = packed.batch.size();
    if (is_ascii(bytes)) {
      packed.kinds += 't';
      packed.batch.append(bytes.begin(), bytes.end());
    } else {
      packed.kinds += 'b';
      packed.batch += base64_text(bytes);
    }
    packed.lengths += std::to_string(packed.batch.size() - before);
  }
  return packed;
}

std::size_t packed_size(const PackedReadings& packed) {
  std::size_t size = packed.batch.size() + packed.kinds.size() + packed.lengths.size();
  for (const std::string& error : packed.errors) size += error.size();
  return size;
}

JSCValue* js_packed_readings(JSCContext* context, const PackedReadings& packed) {
  JSCValue* errors = jsc_value_new_array(context, G_TYPE_NONE);
  for (std::size_t index = 0; index < packed.errors.size(); ++index) {
    JSCValue* text = js_string(context, packed.errors[index]);
    jsc_value_object_set_property_at_index(errors, static_cast<guint>(index), text);
    g_object_unref(text);
  }
  JSCValue* object = js_object_with(context, "errors", errors);
  const std::pair<const char*, const std::string*> strings[] = {
      {"batch", &packed.batch}, {"kinds", &packed.kinds}, {"lengths", &packed.lengths}};
  for (const auto& [key, text] : strings) {
    JSCValue* value = js_string_of_utf8(context, text->data(), text->size());
    jsc_value_object_set_property(object, key, value);
    g_object_unref(value);
  }
  return object;
}

std::string reply_too_large_text(std::size_t bytes) {
  return "The reply is too large to carry to the page (" + std::to_string(bytes) + " bytes, more than " +
         std::to_string(max_reply_text_bytes) + ")";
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
