// The host's main-thread CPU per read_project_file call, as the engine calls it: every
// file of a tree of small files read from the page with up to 64 calls in flight. The
// main thread's time on the CPU comes from its schedstat, before and after the reads;
// the listing is made beforehand and not counted. With a second build (the branch point,
// say), both run in the same rounds, their order alternating, and the figures are
// medians over the rounds, each round with its load average.
//   dbus-run-session -- xvfb-run -a node bench/host-files/main-thread-cpu.mjs \
//     [--rounds N] [--files N] [--before OTHER_AUTOMATION_BINARY]
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { automationBinary } from '../../tests/e2e/harness.js';
import { openBuild } from '../lib/builds.mjs';
import { mainThreadCpuNs } from '../lib/processes.mjs';
import { inRoundOrder, loads, median, roundLoadsLine } from '../lib/rounds.mjs';

const { values: options } = parseArgs({
  options: { rounds: { type: 'string', default: '7' }, files: { type: 'string', default: '5000' }, before: { type: 'string' } },
});

function makeTree(base, count) {
  const root = join(base, 'tree');
  for (let i = 0; i < count; i += 1) {
    const dir = join(root, `d${Math.floor(i / 100)}`);
    if (i % 100 === 0) mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, `f${i}.c`), `int f${i}(void) { return ${i}; }\n`.repeat(20));
  }
  return root;
}

// In the page: the listing once, kept for the rounds.
async function listInPage(root) {
  const listing = await window.quirewiseHost.invoke('list_project_files', { root });
  window.qwFiles = listing.files;
  return listing.files.length;
}

// In the page: reads every listed file, at most 64 in flight; gives the bytes read.
async function readAllInPage(root) {
  const files = window.qwFiles;
  let next = 0;
  let bytes = 0;
  const worker = async () => {
    while (next < files.length) {
      const file = files[next];
      next += 1;
      const reply = await window.quirewiseHost.invoke('read_project_file', { root, path: file.path });
      bytes += reply.length;
    }
  };
  await Promise.all(Array.from({ length: 64 }, worker));
  return bytes;
}

const base = mkdtempSync(join(tmpdir(), 'qw-main-thread-'));
const targets = [];
try {
  const root = makeTree(base, Number(options.files));
  targets.push(await openBuild('now', automationBinary, { scriptTimeoutMs: 600000 }));
  if (options.before) targets.push(await openBuild('before', options.before, { scriptTimeoutMs: 600000 }));
  for (const target of targets) target.files = await target.app.run(listInPage, root);
  const figures = new Map(targets.map((target) => [target.label, { cpu: [], wall: [] }]));
  const roundLoads = [];
  for (let round = 0; round < Number(options.rounds); round += 1) {
    roundLoads.push(loads());
    for (const target of inRoundOrder(targets, round)) {
      const cpu = mainThreadCpuNs(target.hostProcess);
      const started = performance.now();
      target.bytes = await target.app.run(readAllInPage, root);
      const wall = performance.now() - started;
      figures.get(target.label).cpu.push((mainThreadCpuNs(target.hostProcess) - cpu) / 1000 / target.files);
      figures.get(target.label).wall.push(wall);
    }
    process.stderr.write(`round ${round + 1} of ${options.rounds} done\n`);
  }
  const { files, bytes } = targets[0];
  console.log(`${files} files of ${Math.round(bytes / files)} bytes on average, 64 reads in flight, medians of ${options.rounds} interleaved rounds`);
  console.log(roundLoadsLine(roundLoads));
  for (const target of targets) {
    const { cpu, wall } = figures.get(target.label);
    console.log(
      `  ${target.label.padEnd(7)} main thread ${median(cpu).toFixed(1).padStart(6)} µs CPU per read ` +
        `(${Math.min(...cpu).toFixed(1)}–${Math.max(...cpu).toFixed(1)}), all reads ${(median(wall) / 1000).toFixed(2)} s`,
    );
  }
  if (targets.length === 2) {
    const ratio = (key) => median(figures.get('now')[key]) / median(figures.get('before')[key]);
    console.log(`  now / before: main-thread CPU ${ratio('cpu').toFixed(2)}×, time ${ratio('wall').toFixed(2)}×`);
  }
} finally {
  for (const target of targets) await target.app.quit();
  rmSync(base, { recursive: true, force: true });
}
