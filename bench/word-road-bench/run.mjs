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
import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';
import { startApp } from '../../tests/e2e/harness.js';
import { createFsProjectSource } from '../../tests/support/fs-project-source.js';
import { timePhases } from './phases.js';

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

// The same phases in the web view, over the bridge: the engine's code bundled into a
// script that the page runs with the window's own project source.
async function pagePhasesScript() {
  const here = fileURLToPath(new URL('.', import.meta.url));
  const bundled = await build({
    stdin: {
      contents: `import { timePhases } from './phases.js';
import { createProjectSource } from '../../web/ui/bridge.js';
globalThis.qwTimePhases = (root) => timePhases(createProjectSource(root));`,
      resolveDir: here,
    },
    bundle: true,
    format: 'iife',
    write: false,
    logLevel: 'warning',
  });
  const code = bundled.outputFiles[0].text;
  return `async (root) => { ${code}; return globalThis.qwTimePhases(root); }`;
}

const withTotal = (phases) => ({ ...phases, totalMs: Object.values(phases.ms).reduce((a, b) => a + b, 0) });
const best = (runs, key) => runs.reduce((a, b) => (b[key] < a[key] ? b : a));
const s = (ms) => (ms / 1000).toFixed(2).padStart(6);

async function main() {
  const base = mkdtempSync(join(tmpdir(), 'qw-word-road-'));
  const tree = buildTree(base);
  const app = await startApp({ scriptTimeoutMs: 600000 });
  try {
    await app.waitFor(() => document.querySelector('button.primary'));
    const pageScript = await pagePhasesScript();
    const cloc = [];
    const window = [];
    const page = [];
    const node = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      cloc.push({ ms: timeCloc(tree.root) });
      window.push(await app.run(pressStart, tree.root));
      page.push(withTotal(await app.run(pageScript, tree.root)));
      node.push(withTotal(await timePhases(createFsProjectSource(tree.root))));
    }
    const run = best(window, 'totalMs');
    const clocMs = best(cloc, 'ms').ms;
    const inPage = best(page, 'totalMs');
    const underNode = best(node, 'totalMs');

    console.log(`tree: ${(tree.bytes / 1048576).toFixed(1)} MB in ${tree.files} files; best of ${ROUNDS} rounds`);
    console.log(`outcome: ${run.outcome}\n`);
    console.log(`start button to saved file    ${s(run.totalMs)} s   (extraction ${s(run.extractMs).trim()} s, Word + save ${s(run.writeMs).trim()} s)`);
    console.log(`cloc on the same tree         ${s(clocMs)} s   cloc/app ${(clocMs / run.totalMs).toFixed(2)}x\n`);
    console.log('where the time goes                  web view    Node');
    const rows = [
      ['listing', 'listing'],
      ['reading', 'reading'],
      ['decoding and admission', 'decoding'],
      ['detection and stripping', 'stripping'],
      ['selection and pages', 'selecting'],
      ['Word package', 'writing'],
    ];
    for (const [label, key] of rows) {
      console.log(`  ${label.padEnd(32)} ${s(inPage.ms[key])} s  ${s(underNode.ms[key])} s`);
    }
    console.log(`  ${'sum'.padEnd(32)} ${s(inPage.totalMs)} s  ${s(underNode.totalMs)} s`);
    console.log(`\n(web view reads through the bridge; Node reads the disk: ${(underNode.bytesRead / 1048576).toFixed(1)} MB, ${underNode.pages} pages)`);
  } finally {
    await app.quit();
    if (!process.argv.includes('--keep')) rmSync(base, { recursive: true, force: true });
    else console.log(`\ntree kept in ${base}`);
  }
}

await main();
