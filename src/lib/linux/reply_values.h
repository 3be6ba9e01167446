#pragma once
// The JavaScript values a command's reply crosses the bridge as.

#include <jsc/jsc.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/reply_forms.h"

namespace qw::linux_host {

// {key: value}, taking value.
JSCValue* js_object_with(JSCContext* context, const char* key, JSCValue* value);

// A reply member ready to become a JS value: {key: text}.
struct WireMember {
  const char* key;
  std::string text;
};

// The bytes as {text} when they are all ASCII, else as {base64}. Made on any thread.
WireMember wire_bytes(const std::vector<std::uint8_t>& bytes);

// {key: text}: for the main thread.
JSCValue* js_member(JSCContext* context, const WireMember& member);

// The bytes as {text} when they are all ASCII, else as {base64}.
JSCValue* js_bytes(JSCContext* context, const std::vector<std::uint8_t>& bytes);

// Many files' readings packed into a few strings, so that what crosses to the page does
// not grow by a value for every file: `batch` holds each file's text (all ASCII) or
// base64 one after another, `kinds` one letter a file ('t' text, 'b' base64, 'e'
// error), `lengths` each file's share of `batch` in decimal, comma-separated, and
// `errors` the failed files' texts in order. Made on any thread.
struct PackedReadings {
  std::string batch;
  std::string kinds;
  std::string lengths;
  std::vector<std::string> errors;
};

PackedReadings pack_readings(reply::FileReadings readings);

// {batch, kinds, lengths, errors}: for the main thread.
JSCValue* js_packed_readings(JSCContext* context, const PackedReadings& packed);

// A JS string of the whole text, NULs included; ill-formed UTF-8 becomes U+FFFD.
JSCValue* js_string(JSCContext* context, std::string_view text);

}  // namespace qw::linux_host
