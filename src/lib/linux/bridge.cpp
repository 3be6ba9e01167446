#include "linux/bridge.h"

#include <exception>
#include <memory>
#include <string>

#include "core/app_origin.h"
#include "core/dispatcher.h"
#include "core/json_text.h"
#include "linux/bridge_shim.h"
#include "linux/host_extensions.h"
#include "linux/host_window.h"
#include "linux/main_thread.h"
#include "linux/outstanding_replies.h"
#include "linux/platform_commands.h"
#include "linux/reply_values.h"

namespace qw::linux_host {
namespace {

// Answers with `value` and lets go of both.
void reply_with(WebKitScriptMessageReply* reply, JSCValue* value) {
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(reply);
}

// A rejection travels as {error: text} for the shim to throw: unlike WebKit's own error
// reply, it keeps a text with a NUL in it whole.
void reject_with(WebKitScriptMessageReply* reply, JSCContext* context, std::string_view text) {
  reply_with(webkit_script_message_reply_ref(reply), js_object_with(context, "error", js_string(context, text)));
}

// Answers through WebKit's reply object, which the register of outstanding replies
// holds meanwhile; every use of it happens on the main thread, whichever thread answers.
// A reply that the register has handed to someone else (the page has gone) is dropped.
class ScriptReply final : public CommandReply {
 public:
  ScriptReply(WebKitWebView* view, WebKitScriptMessageReply* reply, JSCContext* context)
      : id_(hold_reply(view, reply, context)) {}

  ~ScriptReply() override {
    if (answered_) return;
    run_on_main_thread([id = id_] {
      if (auto held = take_reply(id)) release_reply(*held);
    });
  }

  // Each answer that would pass what a reply can carry is refused instead, with its size.
  void answer(std::string json_text) override {
    if (json_text.size() > max_reply_text_bytes) return reject(reply_too_large_text(json_text.size()));
    on_main_thread_with_reply([text = std::move(json_text)](WebKitScriptMessageReply* reply, JSCContext* context) {
      reply_with(webkit_script_message_reply_ref(reply), js_string(context, text));
    });
  }

  // The bytes travel as {text} when they are all ASCII, else as {base64} (wire_bytes);
  // the shim hands on the text as it is or a Uint8Array decoded from the base64: far
  // less to carry than the JSON text of an array of numbers, and no JSON to parse.
  void answer_bytes(std::vector<std::uint8_t> bytes) override {
    WireMember member = wire_bytes(bytes);
    bytes = {};
    if (member.text.size() > max_reply_text_bytes) return reject(reply_too_large_text(member.text.size()));
    on_main_thread_with_reply([member = std::move(member)](WebKitScriptMessageReply* reply, JSCContext* context) {
      reply_with(webkit_script_message_reply_ref(reply), js_member(context, member));
    });
  }

  // Packed off the main thread, which then only makes a few strings of them.
  void answer_readings(reply::FileReadings readings) override {
    PackedReadings packed = pack_readings(std::move(readings));
    if (packed_size(packed) > max_reply_text_bytes) return reject(reply_too_large_text(packed_size(packed)));
    on_main_thread_with_reply([packed = std::move(packed)](WebKitScriptMessageReply* reply, JSCContext* context) {
      reply_with(webkit_script_message_reply_ref(reply), js_packed_readings(context, packed));
    });
  }

  void reject(std::string error_text) override {
    on_main_thread_with_reply([text = std::move(error_text)](WebKitScriptMessageReply* reply, JSCContext* context) {
      reject_with(reply, context, text);
    });
  }

 private:
  // Runs `work` on the main thread with the reply, unless it has been taken meanwhile.
  template <typename Work>
  void on_main_thread_with_reply(Work work) {
    answered_ = true;
    run_on_main_thread([id = id_, work = std::move(work)] {
      auto held = take_reply(id);
      if (!held) return;
      work(held->reply, held->context);
      release_reply(*held);
    });
  }

  ReplyId id_;
  bool answered_ = false;  // set and read by the one thread that answers and then destroys
};

// The whole text of a JS string as UTF-8.
std::string utf8_of(JSCValue* string) {
  // By length: a NUL in a command name must not cut it short into another name.
  GBytes* bytes = jsc_value_to_string_as_bytes(string);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

// A string of the page's message. JavaScriptCore's UTF-8 stops at a lone surrogate, so
// "list_project_files\ud800x" would arrive cut short as a real command's name: such a
// string is taken whole, with U+FFFD in place of each lone surrogate, and marked.
struct MessageString {
  std::string text;
  bool well_formed = true;
};

bool is_well_formed(JSCValue* string) {
  JSCValue* answer = jsc_value_object_invoke_method(string, "isWellFormed", G_TYPE_NONE);
  const bool well_formed = jsc_value_is_boolean(answer) && jsc_value_to_boolean(answer);
  g_object_unref(answer);
  return well_formed;
}

std::optional<MessageString> string_property(JSCValue* object, const char* name) {
  JSCValue* property = jsc_value_object_get_property(object, name);
  std::optional<MessageString> string;
  if (jsc_value_is_string(property)) {
    if (is_well_formed(property)) {
      string.emplace(utf8_of(property));
    } else {
      JSCValue* repaired = jsc_value_object_invoke_method(property, "toWellFormed", G_TYPE_NONE);
      string.emplace(utf8_of(repaired), false);
      g_object_unref(repaired);
    }
  }
  g_object_unref(property);
  return string;
}

bool true_property(JSCValue* object, const char* name) {
  JSCValue* property = jsc_value_object_get_property(object, name);
  const bool set = jsc_value_is_boolean(property) && jsc_value_to_boolean(property);
  g_object_unref(property);
  return set;
}

// The page's message: {command, payload: JSON text} or {command, bytes: true}. A name
// that is not well-formed arrives whole with U+FFFD in it, so it matches no command
// (all are ASCII) and the not-found refusal names all of it; a payload must be whole.
std::optional<CommandCall> read_call(JSCValue* message) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  auto command = string_property(message, "command");
  if (!command) return std::nullopt;
  CommandCall call;
  call.name = std::move(command->text);
  if (true_property(message, "bytes")) {
    call.payload.form = CommandPayload::Form::bytes;
  } else {
    auto payload = string_property(message, "payload");
    if (!payload || !payload->well_formed) return std::nullopt;
    call.payload.json_text = std::move(payload->text);
  }
  return call;
}

void handle_message(HostWindow& window, JSCValue* message, WebKitScriptMessageReply* reply) {
  const char* page = webkit_web_view_get_uri(window.view);
  JSCContext* context = jsc_value_get_context(message);
  if (!page || !is_app_uri(page)) return reject_with(reply, context, "the command bridge answers only the app's own page");
  auto call = read_call(message);
  if (!call) return reject_with(reply, context, "malformed command message");
  const std::string name = call->name;
  call->window = &window;
  call->reply = std::make_unique<ScriptReply>(window.view, reply, context);
  if (!dispatch_command(std::move(*call))) reject_with(reply, context, not_found_text(name));
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  try {
    handle_message(*static_cast<HostWindow*>(data), message, reply);
  } catch (const std::exception& error) {
    // Only before the call reached a command: commands answer their own failures.
    reject_with(reply, jsc_value_get_context(message), error.what());
  }
  return TRUE;
}

}  // namespace

void reject_outstanding_calls(WebKitWebView* view, std::string_view text) {
  for (const HeldReply& held : take_replies_of(view)) {
    reject_with(held.reply, held.context, text);
    release_reply(held);
  }
}

bool dispatch_command(CommandCall call) {
  return dispatch_with({portable_commands(), platform_commands(), host_extensions().commands}, std::move(call));
}

void install_bridge(WebKitUserContentManager* content, HostWindow& window) {
  const std::string allowed = std::string(app_page_prefix) + "*";
  const char* const allow_list[] = {allowed.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(bridge_shim_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  const std::string signal = std::string("script-message-with-reply-received::") + bridge_handler_name;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_script_message), &window);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, bridge_handler_name, nullptr);
}

}  // namespace qw::linux_host
