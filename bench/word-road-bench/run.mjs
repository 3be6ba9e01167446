// The user's Word and PDF roads in the real window over trees of every size, against
// cloc on the same trees: each round runs, tree by tree, cloc and then every build's two
// roads (the builds' order swapped every round), then a fresh window's first road on
// two trees. After the rounds: the web process's peak from an idle start, the system
// calls it makes per file, and the extraction split into its reads and its engine work.
// bench/README.md says how to read the tables.
//
//   bash bench/word-road-bench/run.sh [options]    (a session bus and a virtual display)
//
// Options:
//   --rounds N         the interleaved rounds (default 5)
//   --before BINARY    another automation build (the branch point, say), run in the same
//                      rounds as "before"
//   --trees LIST       comma-separated, of headers, 2000, 20000, 200000, repo (default all)
//   --keep             leave the trees in their temporary folder and print where
//   --rounds-only      stop after the rounds and the idle-start peaks
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';
import { automationBinary } from '../../tests/e2e/harness.js';
import { generateWebModules } from '../../tools/generate-web-modules.mjs';
import { createFsProjectSource } from '../../tests/support/fs-project-source.js';
import { openBuild } from '../lib/builds.mjs';
import { countersBetween, countSystemCalls, processCounters, residentMiB, resetPeak } from '../lib/processes.mjs';
import { timedRoad } from '../lib/road.mjs';
import { inRoundOrder, loads, median, roundLoadsLine, seconds as s } from '../lib/rounds.mjs';
import { clocAgainstRecord } from './cloc-record.mjs';
import { timePhases } from './phases.js';
import { buildTrees, treeNames } from './trees.mjs';

const ROADS = ['docx', 'pdf'];
// The trees on which a fresh window's first road is timed.
const FIRST_ROAD_TREES = ['headers', '2000'];
const COUNTED_CALLS = ['madvise', 'munmap', 'mmap'];

// A build's road as the reports name it: "now Word", "before PDF".
const roadName = (label, format) => `${label} ${format === 'pdf' ? 'PDF' : 'Word'}`;

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Appends `value` to the list that `map` holds under `key`.
function push(map, key, value) {
  if (!map.has(key)) map.set(key, []);
  map.get(key).push(value);
}

function timeCloc(dir) {
  const started = performance.now();
  execFileSync('cloc', ['--quiet', dir], { maxBuffer: 64 << 20 });
  return performance.now() - started;
}

// The engine's code bundled into a script that the page runs with the window's own
// project source: `entry` names the function of phases.js to run.
async function pagePhasesScript(entry) {
  const here = fileURLToPath(new URL('.', import.meta.url));
  await generateWebModules();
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

const countersOf = (target) => ({
  web: target.webProcess ? processCounters(target.webProcess) : null,
  host: target.hostProcess ? processCounters(target.hostProcess) : null,
});

// One road, with the web process's peak from its size at the start and both
// processes' counters.
async function runRoad(target, tree, format) {
  const startMiB = target.webProcess ? residentMiB(target.webProcess).now : NaN;
  if (target.webProcess) resetPeak(target.webProcess);
  const before = countersOf(target);
  const run = await timedRoad(target.app, { directory: tree.root, format });
  const after = countersOf(target);
  return {
    ...run,
    listingMs: run.commandMs.list_project_files ?? NaN,
    startMiB,
    peakMiB: target.webProcess ? residentMiB(target.webProcess).peak : NaN,
    web: before.web && countersBetween(before.web, after.web),
    host: before.host && countersBetween(before.host, after.host),
  };
}

// A user takes longer than this from the window's first drawing to the press of start:
// a folder is typed or chosen first.
const FIRST_PRESS_MS = 1000;

// A window opened for one road, then closed.
async function firstRoad(label, binary, tree, format) {
  const target = await openBuild(label, binary);
  try {
    await pause(FIRST_PRESS_MS);
    return await runRoad(target, tree, format);
  } finally {
    await target.app.quit();
  }
}

// Roads back to back start on what the last one left for the collector: its garbage is
// still resident, so their peaks measure when a collection happened to run as much as
// the road. A user's road begins seconds after the last one ended (a folder is chosen, a
// format picked), so the peak a user meets is measured from a process left idle this long.
const SETTLE_MS = 2000;
// A road's peak moves by some 25 MiB from one road to the next, so more rounds than the
// timed ones.
const SETTLED_ROUNDS = 6;

async function settledPeaks(targets, tree, rounds) {
  const started = loads();
  const peaks = new Map();
  for (let round = 0; round < rounds; round += 1) {
    for (const target of inRoundOrder(targets, round)) {
      if (!target.webProcess) continue;
      for (const format of ROADS) {
        await pause(SETTLE_MS);
        push(peaks, roadName(target.label, format), await runRoad(target, tree, format));
      }
    }
  }
  console.log(`the web process's peak on ${tree.name}, each road started after ${SETTLE_MS / 1000} s idle, ${rounds} interleaved rounds (load ${started} at the start, ${loads()} at the end):`);
  for (const [name, runs] of peaks) {
    const mib = (pick) => median(runs.map(pick)).toFixed(0);
    console.log(
      `  ${name.padEnd(12)} peak ${mib((run) => run.peakMiB)} MiB from ${mib((run) => run.startMiB)}` +
        ` (peaks ${runs.map((run) => run.peakMiB.toFixed(0)).join(', ')})`,
    );
  }
  console.log('');
}

const cpu = (seconds) => `${seconds.toFixed(2)}`;
const withTotal = (phases) => ({ ...phases, totalMs: Object.values(phases.ms).reduce((a, b) => a + b, 0) });

// A road's time against cloc's, unless cloc is too far from its record to compare.
const againstCloc = (ms, cloc) => (cloc.ratioAllowed ? `${(ms / cloc.ms).toFixed(2)}x cloc` : 'no ratio');

function clocOf(tree, clocMs) {
  const ms = median(clocMs.get(tree.root));
  return { ms, ...clocAgainstRecord(tree.key, ms) };
}

function reportRoads(trees, targets, clocMs, roads, rounds) {
  console.log(`medians of ${rounds} interleaved rounds; ratios are ratios of medians; the web process's peak`);
  console.log('resident memory per road (roads back to back) from its size at the start; CPU seconds of the web process (its main');
  console.log('thread) and of the host (its main thread) during the road\n');
  const perFile = new Map();
  for (const tree of trees) {
    const cloc = clocOf(tree, clocMs);
    console.log(`${tree.name}: ${tree.files.toLocaleString('en')} files, ${(tree.bytes / 1048576).toFixed(1)} MB`);
    console.log(`  ${cloc.line}`);
    for (const target of targets) {
      for (const format of ROADS) {
        const runs = roads.get(`${tree.root} ${target.label} ${format}`);
        const total = median(runs.map((run) => run.totalMs));
        perFile.set(`${tree.key} ${target.label} ${format}`, total / tree.files);
        const name = roadName(target.label, format);
        const of = (pick) => median(runs.map(pick));
        console.log(
          `  ${name.padEnd(20)} ${s(total).padStart(8)}  ${againstCloc(total, cloc)}` +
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
  for (const target of targets) {
    for (const format of ROADS) {
      const large = perFile.get(`200000 ${target.label} ${format}`);
      const medium = perFile.get(`20000 ${target.label} ${format}`);
      if (large && medium) {
        console.log(`time per file, ${target.label} ${format}: 200,000 files ${(large * 1000).toFixed(0)} µs, 20,000 files ${(medium * 1000).toFixed(0)} µs: ${(large / medium).toFixed(2)}x`);
      }
    }
  }
  console.log('');
}

function reportFirstRoads(trees, targets, clocMs, roads, firsts) {
  console.log('the first road of a freshly opened window (one window per build, format, tree and round), medians:');
  for (const tree of trees.filter((entry) => FIRST_ROAD_TREES.includes(entry.key))) {
    const cloc = clocOf(tree, clocMs);
    for (const target of targets) {
      for (const format of ROADS) {
        const first = median(firsts.get(`${tree.root} ${target.label} ${format}`).map((run) => run.totalMs));
        const later = median(roads.get(`${tree.root} ${target.label} ${format}`).map((run) => run.totalMs));
        console.log(
          `  ${tree.name}, ${roadName(target.label, format)}: first ${s(first)} (${againstCloc(first, cloc)}), ` +
            `later ${s(later)}: first / later ${(first / later).toFixed(2)}`,
        );
      }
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
      for (const target of inRoundOrder(targets, road)) {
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
      'rounds-only': { type: 'boolean' },
    },
  });
  const rounds = Number(options.rounds);
  const base = mkdtempSync(join(tmpdir(), 'qw-word-road-'));
  const builds = [{ label: 'now', binary: automationBinary }];
  if (options.before) builds.push({ label: 'before', binary: options.before });
  const targets = [];
  try {
    const trees = buildTrees(base, options.trees.split(','));
    for (const { label, binary } of builds) targets.push(await openBuild(label, binary));
    const clocMs = new Map(trees.map((tree) => [tree.root, []]));
    const roads = new Map();
    const firsts = new Map();
    const roundLoads = [];
    for (let round = 0; round < rounds; round += 1) {
      roundLoads.push(loads());
      const order = inRoundOrder(targets, round);
      for (const tree of trees) {
        clocMs.get(tree.root).push(timeCloc(tree.root));
        for (const target of order) {
          for (const format of ROADS) push(roads, `${tree.root} ${target.label} ${format}`, await runRoad(target, tree, format));
        }
      }
      for (const tree of trees.filter((entry) => FIRST_ROAD_TREES.includes(entry.key))) {
        for (const target of order) {
          for (const format of ROADS) {
            push(firsts, `${tree.root} ${target.label} ${format}`, await firstRoad(target.label, target.binary, tree, format));
          }
        }
      }
      process.stderr.write(`round ${round + 1} of ${rounds} done\n`);
    }
    console.log(`${roundLoadsLine(roundLoads)}\n`);
    if (rounds > 0) reportRoads(trees, targets, clocMs, roads, rounds);
    if (firsts.size > 0) reportFirstRoads(trees, targets, clocMs, roads, firsts);
    const big = trees.find((tree) => tree.key === 'headers');
    if (big && rounds > 0) await settledPeaks(targets, big, SETTLED_ROUNDS);
    if (options['rounds-only']) return;
    await reportSystemCalls(trees, targets);
    await splitTable(targets[0], trees);
    if (big) await phaseTable(targets[0], big);
  } finally {
    for (const target of targets) await target.app.quit();
    if (!options.keep) rmSync(base, { recursive: true, force: true });
    else console.log(`trees kept in ${base}`);
  }
}

await main();
