#pragma once
// The JavaScript values a command's reply crosses the bridge as.

#include <jsc/jsc.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace qw::linux_host {

// {key: value}, taking value.
JSCValue* js_object_with(JSCContext* context, const char* key, JSCValue* value);

// The bytes as {text} when they are all ASCII, else as {base64}.
JSCValue* js_bytes(JSCContext* context, const std::vector<std::uint8_t>& bytes);

// A JS string of the whole text, NULs included; ill-formed UTF-8 becomes U+FFFD.
JSCValue* js_string(JSCContext* context, std::string_view text);

}  // namespace qw::linux_host
