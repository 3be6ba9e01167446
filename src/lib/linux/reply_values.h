#pragma once
// The JavaScript values a command's reply crosses the bridge as.

#include <jsc/jsc.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// An array of {key: text}, one for each member.
JSCValue* js_members(JSCContext* context, const std::vector<WireMember>& members);

// A JS string of the whole text, NULs included; ill-formed UTF-8 becomes U+FFFD.
JSCValue* js_string(JSCContext* context, std::string_view text);

}  // namespace qw::linux_host
