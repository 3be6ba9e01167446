import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { warmUp } from '../../../web/ui/warm-up.js';
import { printRootId, printStyleId } from '../../../web/ui/pdf-export.js';
import { installFakeHost, removeFakeHost } from './fake-host.js';
import { installPage, removePage } from './dom.js';

afterEach(async () => {
  removeFakeHost();
  await removePage();
});

test('the warm-up runs the engine and the writer without calling the host, and a stop ends it', async () => {
  const host = installFakeHost({});
  await warmUp({ fileCount: 40 });
  await warmUp({ fileCount: 40, signal: { aborted: true } });
  assert.deepEqual(host.calls, []);
});

test('in a window the warm-up measures a print page but never puts one into the page', async () => {
  const host = installFakeHost({});
  const window = installPage('<div id="app"><p>form</p></div>');
  const before = window.document.documentElement.outerHTML;
  const added = [];
  const observer = new window.MutationObserver((records) => {
    for (const record of records) for (const node of record.addedNodes) added.push(node);
  });
  observer.observe(window.document.documentElement, { childList: true, subtree: true });
  await warmUp({ fileCount: 40 });
  await new Promise((resolve) => setTimeout(resolve, 0));
  observer.disconnect();

  // The measuring box came and went; no print root or print style was ever there.
  assert.ok(added.some((node) => node.parentNode === null && node.querySelectorAll?.('span').length > 0));
  assert.ok(added.every((node) => ![printRootId, printStyleId].includes(node.id)));
  assert.equal(window.document.documentElement.outerHTML, before);
  assert.deepEqual(host.calls, []);
});
