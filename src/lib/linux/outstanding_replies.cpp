/*
 * Holds the waiting replies in a map keyed by a rising id. Each entry leaves the map once, through
 * take_reply or take_replies_of, and the taker then owns both references and drops them with
 * release_reply.
 */
#include "linux/outstanding_replies.h"

#include <unordered_map>

namespace qw::linux_host {
namespace {

struct Outstanding {
  WebKitWebView* view;  // only compared, never used
  HeldReply held;
};

std::unordered_map<ReplyId, Outstanding> outstanding;
ReplyId last_id = 0;

}  // namespace

ReplyId hold_reply(WebKitWebView* view, WebKitScriptMessageReply* reply, JSCContext* context) {
  // Pre-increment makes the first id 1, and ids are not reused within a run.
  const ReplyId id = ++last_id;
  outstanding.emplace(id, Outstanding{view, {webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context))}});
  return id;
}

std::optional<HeldReply> take_reply(ReplyId id) {
  const auto found = outstanding.find(id);
  if (found == outstanding.end()) return std::nullopt;
  // The pair is copied out before the erase, so the caller now holds the entry's references.
  const HeldReply held = found->second.held;
  outstanding.erase(found);
  return held;
}

std::vector<HeldReply> take_replies_of(WebKitWebView* view) {
  std::vector<HeldReply> taken;
  std::erase_if(outstanding, [&](const auto& entry) {
    if (entry.second.view != view) return false;
    taken.push_back(entry.second.held);
    return true;
  });
  return taken;
}

void release_reply(const HeldReply& held) {
  webkit_script_message_reply_unref(held.reply);
  g_object_unref(held.context);
}

}  // namespace qw::linux_host
