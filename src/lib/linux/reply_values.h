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

// Many files' readings packed into a few strings, so that what crosses to the page does
// not grow by a value for every file: `batch` holds each file's text (all ASCII) or
// base64 one after another, `kinds` one letter a file ('t' text, 'b' base64, 'e'
// error), `lengths` each file's share of `batch` in decimal, comma-separated, and
// `errors` the failed files' texts in order; 'n' marks a file that the call's byte
// budget could not carry (its share of `batch` is empty). Made on any thread.
struct PackedReadings {
  std::string batch;
  std::string kinds;
  std::string lengths;
  std::vector<std::string> errors;
};

PackedReadings pack_readings(reply::FileReadings readings);

// The bytes of text the packed readings' strings hold between them.
std::size_t packed_size(const PackedReadings& packed);

// {batch, kinds, lengths, errors}: for the main thread.
JSCValue* js_packed_readings(JSCContext* context, const PackedReadings& packed);

// The most bytes of text one reply may hold. WebKit carries a reply of up to about 2^30
// characters (beyond, the page receives nothing), and JavaScriptCore ends the process on
// a string of 2^31 bytes or more: a larger reply is refused instead, before any string
// is made. The commands keep far inside it.
inline constexpr std::size_t max_reply_text_bytes = (std::size_t{1} << 30) - (std::size_t{1} << 20);

std::string reply_too_large_text(std::size_t bytes);

// A JS string of the whole text, NULs included; ill-formed UTF-8 becomes U+FFFD.
JSCValue* js_string(JSCContext* context, std::string_view text);

}  // namespace qw::linux_host
