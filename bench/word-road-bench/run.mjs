// The user's roads in the real application, from the start button to the saved file,
// for Word and for PDF, side by side with cloc on the same trees; then where the time
// goes.
//
//   dbus-run-session -- xvfb-run -a node bench/word-road-bench/run.mjs \
//     [--rounds N] [--before OTHER_AUTOMATION_BINARY] [--keep]
//
// Trees: the c++, linux, gtk-3.0 and webkitgtk-4.1 folders of /usr/include, and 2,000
// and 20,000 small generated C files. Every round runs cloc and each build's Word and
// PDF roads on every tree, one after another (the builds' order alternating by round),
// so that a machine busy with other work slows all of them alike; the figures are the
// medians over the rounds. With --before, a second build (the branch point, say) runs
// in the same rounds, for figures before and after a change.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';
import { automationBinary, startApp } from '../../tests/e2e/harness.js';
import { createFsProjectSource } from '../../tests/support/fs-project-source.js';
import { descendantPids, residentMiB, resetPeak } from '../process-memory.mjs';
import { timePhases } from './phases.js';
import { buildTrees } from './trees.mjs';

const ROADS = ['docx', 'pdf'];

function timeCloc(dir) {
  const started = performance.now();
  execFileSync('cloc', ['--quiet', '--json', dir], { maxBuffer: 64 << 20 });
  return performance.now() - started;
}

// In the page: types the directory, picks the format, presses start, and times the run
// from the press to the saved path; the status line's change to the writing step splits
// the two halves, and the listing calls are timed on their own.
async function pressStart(directory, format) {
  const type = (input, text) => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  type(document.querySelector('.desktop-row > input'), directory);
  document.querySelector(`.desktop-radio > input[value=${format}]`).click();
  await new Promise((resolve) => setTimeout(resolve, 50));
  const host = window.quirewiseHost;
  const invoke = host.invoke;
  let listingMs = 0;
  host.invoke = async (command, args) => {
    const started = performance.now();
    try {
      return await invoke(command, args);
    } finally {
      if (command === 'list_project_files') listingMs += performance.now() - started;
    }
  };
  const start = document.querySelector('button.primary');
  const feedback = document.querySelector('.desktop-feedback');
  const writing = format === 'pdf' ? '正在生成 PDF…' : '正在生成 Word…';
  let extractedAt = null;
  const observer = new MutationObserver(() => {
    if (extractedAt === null && feedback.textContent.includes(writing)) extractedAt = performance.now();
  });
  observer.observe(feedback, { childList: true, subtree: true, characterData: true });
  const pressedAt = performance.now();
  start.click();
  await new Promise((resolve) => setTimeout(resolve, 0));
  while (start.disabled) await new Promise((resolve) => setTimeout(resolve, 5));
  const endedAt = performance.now();
  observer.disconnect();
  host.invoke = invoke;
  return {
    totalMs: endedAt - pressedAt,
    extractMs: extractedAt - pressedAt,
    listingMs,
    writeMs: endedAt - extractedAt,
    outcome: feedback.querySelector('.success, .error')?.textContent ?? '',
  };
}

// The engine's phases in the web view, over the bridge: the engine's code bundled into a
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

async function startBuild(label, binary) {
  const before = new Set(descendantPids('WebKitWebProces'));
  const app = await startApp({ binary, scriptTimeoutMs: 900000 });
  await app.waitFor(() => document.querySelector('button.primary'));
  const [webProcess] = descendantPids('WebKitWebProces').filter((pid) => !before.has(pid));
  return { label, app, webProcess };
}

// One road; the saved file is removed again so that the next run sees the same tree.
async function runRoad(target, tree, format) {
  const startMiB = target.webProcess ? residentMiB(target.webProcess).now : NaN;
  if (target.webProcess) resetPeak(target.webProcess);
  const run = await target.app.run(pressStart, tree.root, format);
  if (!run.outcome.startsWith('已保存：')) throw new Error(`${target.label} ${format} on ${tree.name}: ${run.outcome}`);
  rmSync(run.outcome.slice('已保存：'.length), { force: true });
  return { ...run, startMiB, peakMiB: target.webProcess ? residentMiB(target.webProcess).peak : NaN };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const s = (ms) => `${(ms / 1000).toFixed(2)} s`;
const withTotal = (phases) => ({ ...phases, totalMs: Object.values(phases.ms).reduce((a, b) => a + b, 0) });

function report(trees, targets, clocMs, roads, rounds) {
  console.log(`medians of ${rounds} interleaved rounds; the web process's peak resident memory per road, from its size at the start\n`);
  for (const tree of trees) {
    const cloc = median(clocMs.get(tree.root));
    console.log(`${tree.name}: ${tree.files.toLocaleString('en')} files, ${(tree.bytes / 1048576).toFixed(1)} MB`);
    console.log(`  cloc                 ${s(cloc).padStart(8)}`);
    for (const target of targets) {
      for (const format of ROADS) {
        const runs = roads.get(`${tree.root} ${target.label} ${format}`);
        const total = median(runs.map((run) => run.totalMs));
        const name = `${target.label} ${format === 'pdf' ? 'PDF' : 'Word'}`;
        console.log(
          `  ${name.padEnd(20)} ${s(total).padStart(8)}  ${(total / cloc).toFixed(2)}x cloc` +
            `   (listing ${s(median(runs.map((run) => run.listingMs)))}, rest of extraction ` +
            `${s(median(runs.map((run) => run.extractMs - run.listingMs)))}, writing ${s(median(runs.map((run) => run.writeMs)))};` +
            ` peak ${median(runs.map((run) => run.peakMiB)).toFixed(0)} MiB from ${median(runs.map((run) => run.startMiB)).toFixed(0)})`,
        );
      }
    }
    console.log('');
  }
}

async function phaseTable(target, tree) {
  const inPage = withTotal(await target.app.run(await pagePhasesScript(), tree.root));
  const underNode = withTotal(await timePhases(createFsProjectSource(tree.root)));
  console.log(`where the engine's time goes, ${tree.name}, reads awaited one by one (${target.label})`);
  console.log('                                      web view    Node');
  const rows = [
    ['listing', 'listing'],
    ['reading', 'reading'],
    ['decoding and admission', 'decoding'],
    ['detection and stripping', 'stripping'],
    ['selection and pages', 'selecting'],
    ['Word package', 'writing'],
  ];
  for (const [label, key] of rows) {
    console.log(`  ${label.padEnd(32)} ${s(inPage.ms[key]).padStart(8)}  ${s(underNode.ms[key]).padStart(8)}`);
  }
  console.log(`  ${'sum'.padEnd(32)} ${s(inPage.totalMs).padStart(8)}  ${s(underNode.totalMs).padStart(8)}\n`);
}

async function main() {
  const { values: options } = parseArgs({
    options: { rounds: { type: 'string', default: '5' }, before: { type: 'string' }, keep: { type: 'boolean' } },
  });
  const rounds = Number(options.rounds);
  const base = mkdtempSync(join(tmpdir(), 'qw-word-road-'));
  const targets = [];
  try {
    const trees = buildTrees(base);
    targets.push(await startBuild('now', automationBinary));
    if (options.before) targets.push(await startBuild('before', options.before));
    const clocMs = new Map(trees.map((tree) => [tree.root, []]));
    const roads = new Map();
    for (let round = 0; round < rounds; round += 1) {
      const order = round % 2 === 0 ? targets : [...targets].reverse();
      for (const tree of trees) {
        clocMs.get(tree.root).push(timeCloc(tree.root));
        for (const target of order) {
          for (const format of ROADS) {
            const key = `${tree.root} ${target.label} ${format}`;
            if (!roads.has(key)) roads.set(key, []);
            roads.get(key).push(await runRoad(target, tree, format));
          }
        }
      }
      process.stderr.write(`round ${round + 1} of ${rounds} done\n`);
    }
    report(trees, targets, clocMs, roads, rounds);
    await phaseTable(targets[0], trees[0]);
  } finally {
    for (const target of targets) await target.app.quit();
    if (!options.keep) rmSync(base, { recursive: true, force: true });
    else console.log(`trees kept in ${base}`);
  }
}

await main();
