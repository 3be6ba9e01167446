import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import JSZip from 'jszip';
import { warmUp } from '../../../web/ui/warm-up.js';
import { printRootId, printStyleId } from '../../../web/ui/pdf-export.js';
import { installFakeHost, removeFakeHost } from './fake-host.js';
import { installPage, removePage } from './dom.js';

afterEach(async () => {
  removeFakeHost();
  await removePage();
});

// The code lines of the made-up project's first part, as a document shows them.
const madeUpLines = ['static int total_0(const int *items, int size) {', 'void report_0(void) {'];

async function documentText(bytes) {
  return (await JSZip.loadAsync(bytes)).file('word/document.xml').async('string');
}

test('the warm-up runs the engine and the writer without calling the host, and a stop ends it', async () => {
  const host = installFakeHost({});
  const warmed = await warmUp({ fileCount: 40 });
  const text = await documentText(warmed.document);
  for (const line of madeUpLines) assert.ok(text.includes(line), line);
  assert.ok(!text.includes('Adds up what is above the bound'), 'comments are stripped');
  assert.equal(warmed.printHtml, null, 'no print page without a window');

  // Stopped before it starts, and stopped while the engine reads.
  assert.equal(await warmUp({ fileCount: 40, signal: { aborted: true } }), null);
  const stop = new AbortController();
  const stopped = warmUp({ fileCount: 600, signal: stop.signal });
  stop.abort();
  assert.equal(await stopped, null);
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
  const warmed = await warmUp({ fileCount: 40 });
  await new Promise((resolve) => setTimeout(resolve, 0));
  observer.disconnect();

  for (const line of madeUpLines) assert.ok(warmed.printHtml.includes(line), line);

  // The measuring box came and went; no print root or print style was ever there.
  assert.ok(added.some((node) => node.parentNode === null && node.querySelectorAll?.('span').length > 0));
  assert.ok(added.every((node) => ![printRootId, printStyleId].includes(node.id)));
  assert.equal(window.document.documentElement.outerHTML, before);
  assert.deepEqual(host.calls, []);
});
