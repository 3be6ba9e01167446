// The invoke entry injected at document start into the app's own page.
#include "linux/bridge_shim.h"

namespace qw::linux_host {

// The page code is everything between the js delimiters, handed to WebKit as script source. invoke
// posts {command, bytes: true} for an ArrayBuffer or typed view, else {command, payload} with the
// JSON text of args, or 'null' when JSON.stringify yields undefined (for a function, say). A reply
// is tested in a fixed order: string, then error, then batch, then text or base64. In unpack,
// lengths has one entry per file, and an 'e' kind uses no part of batch, so kinds 'te' with
// lengths '3,0' and batch 'abc' give ['abc', {error: errors[0]}].
const char* const bridge_shim_script = R"js(
// Injected at document start into the app's own page: the invoke entry of the bridge.
// The host answers with JSON text, parsed here, or with a byte-array reply as
// {text: the bytes, all ASCII}, handed on as that text (the page's engine takes ASCII
// text as its own bytes, uncopied), or {base64: text}, handed on as a Uint8Array of
// the bytes; it rejects with {error: text}, and the page gets an Error whose message is
// exactly that text. A batch of file readings arrives packed as {batch, kinds, lengths,
// errors} (see linux/reply_values.h) and is handed on as an array of each file's text,
// Uint8Array, {error: text} or {notCarried: true}. A failure of WebKit's own arrives as an Error too, passed on with
// its message. Anything else (a reply WebKit could not carry arrives as undefined) is
// a failure as well, never a value.
(() => {
  const channel = window.webkit.messageHandlers.quirewise;
  const isBytes = (value) => value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  async function invoke(command, args = {}) {
    const message = isBytes(args)
      ? { command: String(command), bytes: true }
      : { command: String(command), payload: JSON.stringify(args) ?? 'null' };
    let reply;
    try {
      reply = await channel.postMessage(message);
    } catch (failure) {
      throw new Error(failure && typeof failure.message === 'string' ? failure.message : String(failure));
    }
    if (typeof reply === 'string') return JSON.parse(reply);
    if (reply !== null && typeof reply === 'object' && typeof reply.error === 'string') throw new Error(reply.error);
    if (typeof reply?.batch === 'string') return unpack(reply);
    const bytes = bytesOf(reply);
    if (bytes !== undefined) return bytes;
    throw new Error(`No reply from the host arrived for ${message.command}`);
  }
  // A piece of a shape it should not have leaves its file undefined, which the client
  // refuses; the pieces of `batch` are taken in order.
  function unpack({ batch, kinds, lengths, errors }) {
    const sizes = String(lengths).split(',');
    const readings = new Array(String(kinds).length);
    let at = 0;
    let failed = 0;
    for (let index = 0; index < readings.length; index += 1) {
      const kind = kinds[index];
      if (kind === 'e') {
        readings[index] = { error: errors?.[failed++] };
        continue;
      }
      const end = at + Number(sizes[index]);
      const piece = batch.slice(at, end);
      at = end;
      readings[index] =
        kind === 't' ? piece : kind === 'b' ? Uint8Array.fromBase64(piece) : kind === 'n' ? { notCarried: true } : undefined;
    }
    return readings;
  }
  function bytesOf(reply) {
    if (reply !== null && typeof reply === 'object') {
      if (typeof reply.text === 'string') return reply.text;
      if (typeof reply.base64 === 'string') return Uint8Array.fromBase64(reply.base64);
    }
    return undefined;
  }
  window.quirewiseHost = { invoke };
})();
)js";

}  // namespace qw::linux_host
