// The whole Word road in the real application, from the start button to the saved
// file, side by side with cloc on the same tree; then where the time goes.
//
//   dbus-run-session -- xvfb-run -a node bench/word-road-bench/run.mjs [--keep]
//
// The tree is the extraction benchmark's large one: the c++, linux, gtk-3.0 and
// glib-2.0 folders of /usr/include (about 25 MB in some 2,200 files).

import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp } from '../../tests/e2e/harness.js';
import { enginePhases } from './engine-phases.mjs';

const ROUNDS = 3;
const PARTS = ['c++', 'linux', 'gtk-3.0', 'glib-2.0'];

function buildTree(base) {
  const root = join(base, 'large');
  for (const part of PARTS) cpSync(join('/usr/include', part), join(root, part), { recursive: true, verbatimSymlinks: true });
  let bytes = 0;
  let files = 0;
  for (const entry of readdirSync(root, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile()) continue;
    files += 1;
    bytes += statSync(join(entry.parentPath ?? entry.path, entry.name)).size;
  }
  return { root, bytes, files };
}

function timeCloc(dir) {
  const started = performance.now();
  execFileSync('cloc', ['--quiet', '--json', dir], { maxBuffer: 64 << 20 });
  return performance.now() - started;
}

// In the page: types the directory, presses start, and times the run from the press to
// the saved path; the status line's change to the writing step splits the two halves.
async function pressStart(directory) {
  const type = (input, text) => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  type(document.querySelector('.desktop-row > input'), directory);
  await new Promise((resolve) => setTimeout(resolve, 50));
  const start = document.querySelector('button.primary');
  const feedback = document.querySelector('.desktop-feedback');
  let extractedAt = null;
  const observer = new MutationObserver(() => {
    if (extractedAt === null && feedback.textContent.includes('正在生成 Word…')) extractedAt = performance.now();
  });
  observer.observe(feedback, { childList: true, subtree: true, characterData: true });
  const pressedAt = performance.now();
  start.click();
  await new Promise((resolve) => setTimeout(resolve, 0));
  while (start.disabled) await new Promise((resolve) => setTimeout(resolve, 5));
  const endedAt = performance.now();
  observer.disconnect();
  return {
    totalMs: endedAt - pressedAt,
    extractMs: extractedAt - pressedAt,
    writeMs: endedAt - extractedAt,
    outcome: feedback.querySelector('.success, .error')?.textContent ?? '',
  };
}

// In the page: the bridge's share, the host's two commands called the way the project
// source calls them, and the page's conversion of each reply into bytes.
async function bridgeShare(root) {
  const invoke = window.quirewiseHost.invoke;
  let started = performance.now();
  const listing = await invoke('list_project_files', { root });
  const listMs = performance.now() - started;
  let invokeMs = 0;
  let convertMs = 0;
  let bytes = 0;
  for (const file of listing.files) {
    started = performance.now();
    const values = await invoke('read_project_file', { root, path: file.path });
    const replied = performance.now();
    bytes += Uint8Array.from(values).length;
    convertMs += performance.now() - replied;
    invokeMs += replied - started;
  }
  return { listMs, invokeMs, convertMs, bytes, files: listing.files.length };
}

const best = (runs, key) => runs.reduce((a, b) => (b[key] < a[key] ? b : a));
const s = (ms) => (ms / 1000).toFixed(2).padStart(6);

async function main() {
  const base = mkdtempSync(join(tmpdir(), 'qw-word-road-'));
  const tree = buildTree(base);
  const app = await startApp({ scriptTimeoutMs: 600000 });
  try {
    await app.waitFor(() => document.querySelector('button.primary'));
    const cloc = [];
    const window = [];
    const bridge = [];
    const engine = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      cloc.push({ ms: timeCloc(tree.root) });
      window.push(await app.run(pressStart, tree.root));
      bridge.push(await app.run(bridgeShare, tree.root));
      engine.push(await enginePhases(tree.root));
    }
    const run = best(window, 'totalMs');
    const clocMs = best(cloc, 'ms').ms;
    const host = best(bridge, 'invokeMs');
    const phases = engine.reduce((a, b) => (Object.values(b.ms).reduce((x, y) => x + y) < Object.values(a.ms).reduce((x, y) => x + y) ? b : a));

    console.log(`tree: ${(tree.bytes / 1048576).toFixed(1)} MB in ${tree.files} files; best of ${ROUNDS} rounds`);
    console.log(`outcome: ${run.outcome}\n`);
    console.log(`start button to saved file    ${s(run.totalMs)} s   (extraction ${s(run.extractMs).trim()} s, Word + save ${s(run.writeMs).trim()} s)`);
    console.log(`cloc on the same tree         ${s(clocMs)} s   cloc/app ${(clocMs / run.totalMs).toFixed(2)}x\n`);
    console.log('where the time goes');
    console.log(`  listing through the bridge           ${s(host.listMs)} s   (${host.files} files)`);
    console.log(`  reading through the bridge           ${s(host.invokeMs)} s   (${(host.bytes / 1048576).toFixed(1)} MB as JSON number arrays)`);
    console.log(`  reply arrays to bytes in the page    ${s(host.convertMs)} s`);
    console.log(`  engine under Node: listing (disk)    ${s(phases.ms.listing)} s`);
    console.log(`  engine under Node: reading (disk)    ${s(phases.ms.reading)} s`);
    console.log(`  engine under Node: decoding          ${s(phases.ms.decoding)} s`);
    console.log(`  engine under Node: stripping         ${s(phases.ms.stripping)} s`);
    console.log(`  engine under Node: selection, pages  ${s(phases.ms.selecting)} s`);
    console.log(`  engine under Node: Word package      ${s(phases.ms.writing)} s   (${phases.pages} pages)`);
  } finally {
    await app.quit();
    if (!process.argv.includes('--keep')) rmSync(base, { recursive: true, force: true });
    else console.log(`\ntree kept in ${base}`);
  }
}

await main();
