#pragma once
// The page's calls that still wait for their answer. Each is answered once: by its
// command, or, when the page's web process has ended first, by the bridge for all of
// them at once, and whatever the command answers after that is dropped. Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include <webkit2/webkit2.h>

namespace qw::linux_host {

// WebKit's reply object and the script context of the page that waits for it.
struct HeldReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

using ReplyId = std::uint64_t;

// Keeps references of its own to `reply` and `context` until the reply is taken.
ReplyId hold_reply(WebKitWebView* view, WebKitScriptMessageReply* reply, JSCContext* context);

// Hands the reply over to the caller, who answers it or not and then releases it;
// nothing when it has been taken already.
std::optional<HeldReply> take_reply(ReplyId id);

// Hands over every reply still held for `view`.
std::vector<HeldReply> take_replies_of(WebKitWebView* view);

void release_reply(const HeldReply& held);

}  // namespace qw::linux_host
