// The user's roads in the real application, from the start button to the saved file,
// for Word and for PDF, side by side with cloc on the same trees; the first road of a
// freshly opened window apart; then what the web process does per file and where the
// time goes.
//
//   dbus-run-session -- xvfb-run -a node bench/word-road-bench/run.mjs \
//     [--rounds N] [--before OTHER_AUTOMATION_BINARY] [--trees headers,2000,20000,200000] [--keep]
//
// --rounds 0 leaves out the timed rounds and gives only what follows them.
//
// Trees: the c++, linux, gtk-3.0 and webkitgtk-4.1 folders of /usr/include, and 2,000,
// 20,000 and 200,000 small generated C files. Every round runs, on every tree in turn,
// cloc and each build's Word and PDF roads one after another (the builds' order
// alternating by round), so that a machine busy with other work slows all of them
// alike; then each build opens a fresh window for one Word road on the big tree and one
// on 2,000 files. The figures are medians over the rounds, ratios are ratios of medians,
// and the load average is shown for every round. With --before, a second build (the
// branch point, say) runs in the same rounds, for figures before and after a change.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';
import { automationBinary, startApp } from '../../tests/e2e/harness.js';
import { createFsProjectSource } from '../../tests/support/fs-project-source.js';
import { descendantPids, parentPid, residentMiB, resetPeak } from '../process-memory.mjs';
import { countersBetween, countSystemCalls, processCounters } from '../process-counters.mjs';
import { timePhases } from './phases.js';
import { buildTrees, treeNames } from './trees.mjs';

const ROADS = ['docx', 'pdf'];
// The trees on which a fresh window's first road is timed.
const FIRST_ROAD_TREES = ['headers', '2000'];
const COUNTED_CALLS = ['madvise', 'munmap', 'mmap'];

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

// The engine's code bundled into a script that the page runs with the window's own
// project source: `entry` names the function of phases.js to run.
async function pagePhasesScript(entry) {
  const here = fileURLToPath(new URL('.', import.meta.url));
  const bundled = await build({
    stdin: {
      contents: `import { ${entry} } from './phases.js';
import { createProjectSource } from '../../web/ui/bridge.js';
globalThis.qwPhases = (root) => ${entry}(createProjectSource(root));`,
      resolveDir: here,
    },
    bundle: true,
    format: 'iife',
    write: false,
    logLevel: 'warning',
  });
  const code = bundled.outputFiles[0].text;
  return `async (root) => { ${code}; return globalThis.qwPhases(root); }`;
}

// The application's two processes: its new web process, and the host that started it.
async function startBuild(label, binary) {
  const webBefore = new Set(descendantPids('WebKitWebProces'));
  const app = await startApp({ binary, scriptTimeoutMs: 900000 });
  await app.waitFor(() => document.querySelector('button.primary'));
  const [webProcess] = descendantPids('WebKitWebProces').filter((pid) => !webBefore.has(pid));
  const hostProcess = webProcess ? parentPid(webProcess) : undefined;
  return { label, binary, app, webProcess, hostProcess };
}

const countersOf = (target) => ({
  web: target.webProcess ? processCounters(target.webProcess) : null,
  host: target.hostProcess ? processCounters(target.hostProcess) : null,
});

// One road; the saved file is removed again so that the next run sees the same tree.
async function runRoad(target, tree, format) {
  const startMiB = target.webProcess ? residentMiB(target.webProcess).now : NaN;
  if (target.webProcess) resetPeak(target.webProcess);
  const before = countersOf(target);
  const run = await target.app.run(pressStart, tree.root, format);
  const after = countersOf(target);
  if (!run.outcome.startsWith('已保存：')) throw new Error(`${target.label} ${format} on ${tree.name}: ${run.outcome}`);
  rmSync(run.outcome.slice('已保存：'.length), { force: true });
  return {
    ...run,
    startMiB,
    peakMiB: target.webProcess ? residentMiB(target.webProcess).peak : NaN,
    web: before.web && countersBetween(before.web, after.web),
    host: before.host && countersBetween(before.host, after.host),
  };
}

// A window opened for one Word road, then closed.
async function firstRoad(label, binary, tree) {
  const target = await startBuild(label, binary);
  try {
    return await runRoad(target, tree, 'docx');
  } finally {
    await target.app.quit();
  }
}

const median = (values) => {
  const sorted = values.filter((value) => Number.isFinite(value)).sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const s = (ms) => `${(ms / 1000).toFixed(2)} s`;
const cpu = (seconds) => `${seconds.toFixed(2)}`;
const withTotal = (phases) => ({ ...phases, totalMs: Object.values(phases.ms).reduce((a, b) => a + b, 0) });
const loads = () => loadavg().map((load) => load.toFixed(1)).join(' ');

function reportRoads(trees, targets, clocMs, roads, rounds) {
  console.log(`medians of ${rounds} interleaved rounds; ratios are ratios of medians; the web process's peak`);
  console.log('resident memory per road from its size at the start; CPU seconds of the web process (its main');
  console.log('thread) and of the host (its main thread) during the road\n');
  for (const tree of trees) {
    const cloc = median(clocMs.get(tree.root));
    console.log(`${tree.name}: ${tree.files.toLocaleString('en')} files, ${(tree.bytes / 1048576).toFixed(1)} MB`);
    console.log(`  cloc                 ${s(cloc).padStart(8)}`);
    for (const target of targets) {
      for (const format of ROADS) {
        const runs = roads.get(`${tree.root} ${target.label} ${format}`);
        const total = median(runs.map((run) => run.totalMs));
        const name = `${target.label} ${format === 'pdf' ? 'PDF' : 'Word'}`;
        const of = (pick) => median(runs.map(pick));
        console.log(
          `  ${name.padEnd(20)} ${s(total).padStart(8)}  ${(total / cloc).toFixed(2)}x cloc` +
            `   (listing ${s(of((run) => run.listingMs))}, rest of extraction ` +
            `${s(of((run) => run.extractMs - run.listingMs))}, writing ${s(of((run) => run.writeMs))};` +
            ` peak ${of((run) => run.peakMiB).toFixed(0)} MiB from ${of((run) => run.startMiB).toFixed(0)};` +
            ` CPU web ${cpu(of((run) => run.web?.cpuS))} (${cpu(of((run) => run.web?.mainCpuS))}),` +
            ` host ${cpu(of((run) => run.host?.cpuS))} (${cpu(of((run) => run.host?.mainCpuS))});` +
            ` ${(of((run) => run.web?.faults) / tree.files).toFixed(1)} page faults a file)`,
        );
      }
    }
    console.log('');
  }
}

function reportFirstRoads(trees, targets, clocMs, roads, firsts) {
  console.log('the first Word road of a freshly opened window (one window per build, tree and round), medians:');
  for (const tree of trees.filter((entry) => FIRST_ROAD_TREES.includes(entry.key))) {
    const cloc = median(clocMs.get(tree.root));
    for (const target of targets) {
      const first = median(firsts.get(`${tree.root} ${target.label}`).map((run) => run.totalMs));
      const later = median(roads.get(`${tree.root} ${target.label} docx`).map((run) => run.totalMs));
      console.log(
        `  ${tree.name}, ${target.label}: first ${s(first)} (${(first / cloc).toFixed(2)}x cloc), ` +
          `later ${s(later)}: first / later ${(first / later).toFixed(2)}`,
      );
    }
  }
  console.log('');
}

// Word roads with the web process's system calls counted: what its allocator asks of the
// kernel for each file. The allocator gives pages back on a timer as well, so these
// counts follow the road's length too; the page faults follow the allocations alone.
async function reportSystemCalls(trees, targets, roadsEach = 3) {
  console.log(`the web process during ${roadsEach} more Word roads each (interleaved), medians per file: ${COUNTED_CALLS.join(', ')} calls and page faults`);
  for (const tree of trees) {
    const counted = new Map(targets.map((target) => [target, []]));
    for (let road = 0; road < roadsEach; road += 1) {
      for (const target of road % 2 === 0 ? targets : [...targets].reverse()) {
        if (!target.webProcess) continue;
        const counting = await countSystemCalls(target.webProcess, COUNTED_CALLS);
        try {
          const run = await runRoad(target, tree, 'docx');
          counted.get(target).push({ ...(await counting.stop()), faults: run.web.faults });
        } catch (failure) {
          // One lost road leaves the others' counts; the figures above are complete.
          await counting.stop();
          console.log(`  (a counted road of ${target.label} on ${tree.name} failed: ${failure.message.split('\n')[0]})`);
        }
      }
    }
    for (const [target, counts] of counted) {
      if (counts.length === 0) continue;
      const perFile = (key) => {
        const value = median(counts.map((entry) => entry[key] ?? NaN));
        return Number.isFinite(value) ? (value / tree.files).toFixed(2) : 'n/a';
      };
      console.log(
        `  ${tree.name}, ${target.label}: ` +
          COUNTED_CALLS.map((call) => `${call} ${perFile(call)}`).join(', ') +
          `, page faults ${perFile('faults')}`,
      );
    }
  }
  console.log('');
}

async function phaseTable(target, tree) {
  const inPage = withTotal(await target.app.run(await pagePhasesScript('timePhases'), tree.root));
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

// Each repeat is a call of its own: on the largest tree one takes minutes.
async function splitTable(target, trees, repeats = 3) {
  console.log(`the extraction in the page against its halves apart (${target.label}, medians of ${repeats}, load ${loads()}):`);
  console.log(`  ${'tree'.padEnd(48)} listing  extraction  reads only, 64 in flight  engine over the replies in memory`);
  const script = await pagePhasesScript('splitPhases');
  for (const tree of trees) {
    const samples = [];
    for (let repeat = 0; repeat < repeats; repeat += 1) samples.push(await target.app.run(script, tree.root));
    const ms = Object.fromEntries(Object.keys(samples[0]).map((key) => [key, median(samples.map((sample) => sample[key]))]));
    console.log(
      `  ${tree.name.padEnd(48)} ${s(ms.listing).padStart(7)}  ${s(ms.extraction).padStart(10)}` +
        `  ${s(ms.reads).padStart(24)}  ${s(ms.engine).padStart(33)}`,
    );
  }
  console.log('');
}

async function main() {
  const { values: options } = parseArgs({
    options: {
      rounds: { type: 'string', default: '5' },
      before: { type: 'string' },
      trees: { type: 'string', default: treeNames.join(',') },
      keep: { type: 'boolean' },
    },
  });
  const rounds = Number(options.rounds);
  const base = mkdtempSync(join(tmpdir(), 'qw-word-road-'));
  const builds = [{ label: 'now', binary: automationBinary }];
  if (options.before) builds.push({ label: 'before', binary: options.before });
  const targets = [];
  try {
    const trees = buildTrees(base, options.trees.split(','));
    for (const { label, binary } of builds) targets.push(await startBuild(label, binary));
    const clocMs = new Map(trees.map((tree) => [tree.root, []]));
    const roads = new Map();
    const firsts = new Map();
    const push = (map, key, value) => {
      if (!map.has(key)) map.set(key, []);
      map.get(key).push(value);
    };
    for (let round = 0; round < rounds; round += 1) {
      const startLoad = loads();
      const order = round % 2 === 0 ? targets : [...targets].reverse();
      for (const tree of trees) {
        clocMs.get(tree.root).push(timeCloc(tree.root));
        for (const target of order) {
          for (const format of ROADS) push(roads, `${tree.root} ${target.label} ${format}`, await runRoad(target, tree, format));
        }
      }
      for (const tree of trees.filter((entry) => FIRST_ROAD_TREES.includes(entry.key))) {
        for (const target of order) push(firsts, `${tree.root} ${target.label}`, await firstRoad(target.label, target.binary, tree));
      }
      console.log(`round ${round + 1} of ${rounds}: load average (1, 5, 15 min) ${startLoad} at its start, ${loads()} at its end`);
    }
    console.log('');
    if (rounds > 0) reportRoads(trees, targets, clocMs, roads, rounds);
    if (firsts.size > 0) reportFirstRoads(trees, targets, clocMs, roads, firsts);
    await reportSystemCalls(trees, targets);
    await splitTable(targets[0], trees);
    const big = trees.find((tree) => tree.key === 'headers');
    if (big) await phaseTable(targets[0], big);
  } finally {
    for (const target of targets) await target.app.quit();
    if (!options.keep) rmSync(base, { recursive: true, force: true });
    else console.log(`trees kept in ${base}`);
  }
}

await main();
