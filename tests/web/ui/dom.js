// A page for the window's component tests: happy-dom's window installed as the globals
// Preact renders into, and small helpers to act on it the way a user would.
import { Window } from 'happy-dom';

export function installPage(body = '<div id="app"></div>') {
  const window = new Window({ url: 'quirewise://app/index.html' });
  window.document.body.innerHTML = body;
  globalThis.window = window;
  globalThis.document = window.document;
  return window;
}

export async function removePage() {
  const { window } = globalThis;
  delete globalThis.window;
  delete globalThis.document;
  await window?.happyDOM.close();
}

/** Lets Preact's queued re-renders and pending promise callbacks run. */
export function settle() {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

export function typeInto(input, text) {
  input.value = text;
  input.dispatchEvent(new globalThis.window.Event('input', { bubbles: true }));
}

export function toggle(input) {
  input.click();
}
