#include "linux/bridge.h"

#include <exception>
#include <memory>
#include <string>

#include "core/app_origin.h"
#include "core/dispatcher.h"
#include "core/json_text.h"
#include "core/utf8_text.h"
#include "linux/bench_hooks.h"
#include "linux/bridge_shim.h"
#include "linux/host_window.h"
#include "linux/main_thread.h"
#include "linux/platform_commands.h"

namespace qw::linux_host {
namespace {

// Each byte as the character of the same number, in UTF-8.
std::string byte_characters_utf8(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 4);
  for (const std::uint8_t byte : bytes) utf8::append(text, byte);
  return text;
}

// Holds WebKit's reply object; every use of it happens on the main thread, whichever
// thread answers.
class ScriptReply final : public CommandReply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

  ~ScriptReply() override {
    run_on_main_thread([reply = reply_, context = context_] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  void answer(std::string json_text) override {
    run_on_main_thread([reply = webkit_script_message_reply_ref(reply_), context = context_,
                        text = std::move(json_text)]() mutable {
      GBytes* bytes = g_bytes_new_static(text.data(), text.size());
      JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      g_bytes_unref(bytes);
      webkit_script_message_reply_unref(reply);
    });
  }

  // As {bytes: text} with one character per byte (U+0000 to U+00FF), which the shim
  // turns into the same array of numbers: a quarter of the JSON text's size to carry,
  // and no JSON to parse in the page.
  void answer_bytes(std::vector<std::uint8_t> bytes) override {
    run_on_main_thread([reply = webkit_script_message_reply_ref(reply_), context = context_,
                        bytes = std::move(bytes)] {
      const std::string text = byte_characters_utf8(bytes);
      GBytes* text_bytes = g_bytes_new_static(text.data(), text.size());
      JSCValue* characters = jsc_value_new_string_from_bytes(context, text_bytes);
      JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
      jsc_value_object_set_property(object, "bytes", characters);
      webkit_script_message_reply_return_value(reply, object);
      g_object_unref(object);
      g_object_unref(characters);
      g_bytes_unref(text_bytes);
      webkit_script_message_reply_unref(reply);
    });
  }

  void reject(std::string error_text) override {
    run_on_main_thread([reply = webkit_script_message_reply_ref(reply_), text = std::move(error_text)] {
      webkit_script_message_reply_return_error_message(reply, text.c_str());
      webkit_script_message_reply_unref(reply);
    });
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  JSCValue* property = jsc_value_object_get_property(object, name);
  std::optional<std::string> text;
  if (jsc_value_is_string(property)) {
    char* chars = jsc_value_to_string(property);
    text = chars;
    g_free(chars);
  }
  g_object_unref(property);
  return text;
}

bool true_property(JSCValue* object, const char* name) {
  JSCValue* property = jsc_value_object_get_property(object, name);
  const bool set = jsc_value_is_boolean(property) && jsc_value_to_boolean(property);
  g_object_unref(property);
  return set;
}

// The page's message: {command, payload: JSON text} or {command, bytes: true}.
std::optional<CommandCall> read_call(JSCValue* message) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  auto command = string_property(message, "command");
  if (!command) return std::nullopt;
  CommandCall call;
  call.name = std::move(*command);
  if (true_property(message, "bytes")) {
    call.payload.form = CommandPayload::Form::bytes;
  } else {
    auto payload = string_property(message, "payload");
    if (!payload) return std::nullopt;
    call.payload.json_text = std::move(*payload);
  }
  return call;
}

void handle_message(HostWindow& window, JSCValue* message, WebKitScriptMessageReply* reply) {
  const char* page = webkit_web_view_get_uri(window.view);
  if (!page || !is_app_uri(page)) {
    webkit_script_message_reply_return_error_message(reply, "the command bridge answers only the app's own page");
    return;
  }
  auto call = read_call(message);
  if (!call) {
    webkit_script_message_reply_return_error_message(reply, "malformed command message");
    return;
  }
  const std::string name = call->name;
  call->window = &window;
  call->reply = std::make_unique<ScriptReply>(reply, jsc_value_get_context(message));
  if (!dispatch_command(std::move(*call))) {
    webkit_script_message_reply_return_error_message(reply, not_found_text(name).c_str());
  }
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  try {
    handle_message(*static_cast<HostWindow*>(data), message, reply);
  } catch (const std::exception& error) {
    // Only before the call reached a command: commands answer their own failures.
    webkit_script_message_reply_return_error_message(reply, error.what());
  }
  return TRUE;
}

}  // namespace

bool dispatch_command(CommandCall call) {
  return dispatch_with({portable_commands(), platform_commands(), bench_commands()}, std::move(call));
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
