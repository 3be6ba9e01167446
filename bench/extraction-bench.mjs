// Extraction speed and memory over real trees of C and C++ headers, side by side with cloc.
//
//   node bench/extraction-bench.mjs            # builds the trees in a temp folder, runs, cleans up
//   node bench/extraction-bench.mjs --keep     # leaves the trees for a profiler
//
// Each run of the engine happens in a child process of its own, so that its peak RSS is
// its own. Speed is compared on whole-process wall time (Node start-up included) against
// cloc's wall time on the same tree; memory is compared between trees of different sizes.

import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import v8 from 'node:v8';

const SELF = fileURLToPath(import.meta.url);
const SYSTEM_INCLUDE = '/usr/include';
const ROUNDS = 3;

// Folders of /usr/include that make up each tree; the large tree is about 25 MB in some
// 2,000 files, the double tree holds it twice.
const TREES = [
  { name: 'small', parts: ['linux', 'glib-2.0'] },
  { name: 'large', parts: ['c++', 'linux', 'gtk-3.0', 'glib-2.0'] },
  { name: 'double', parts: ['c++', 'linux', 'gtk-3.0', 'glib-2.0'], copies: 2 },
];

async function child(dir, limit) {
  const { runExtraction } = await import('../web/engine/pipeline.js');
  const { createFsProjectSource } = await import('../tests/support/fs-project-source.js');
  let peakHeap = 0;
  const sampleHeap = () => {
    peakHeap = Math.max(peakHeap, v8.getHeapStatistics().used_heap_size);
  };
  const started = performance.now();
  const result = await runExtraction({
    source: createFsProjectSource(dir),
    overrides: limit === 'unlimited' ? { linesToExtract: Infinity } : {},
    onProgress: sampleHeap,
  });
  const ms = performance.now() - started;
  sampleHeap();
  const listing = await createFsProjectSource(dir).listFiles();
  const plain = result.summary.toJSON();
  process.stdout.write(
    JSON.stringify({
      ms,
      peakHeap,
      maxRss: process.resourceUsage().maxRSS * 1024,
      listingBytes: JSON.stringify(listing).length,
      files: plain.files,
      totalLines: plain.selection.totalLines,
      pages: result.model.pageCount,
    }),
  );
}

function treeSize(dir) {
  let bytes = 0;
  let files = 0;
  for (const entry of readdirSync(dir, { withFileTypes: true, recursive: true })) {
    if (entry.isFile()) {
      files += 1;
      bytes += statSync(join(entry.parentPath ?? entry.path, entry.name)).size;
    }
  }
  return { bytes, files };
}

function buildTree(base, { name, parts, copies = 1 }) {
  const root = join(base, name);
  for (let copy = 1; copy <= copies; copy += 1) {
    for (const part of parts) {
      cpSync(join(SYSTEM_INCLUDE, part), join(root, `copy${copy}`, part), { recursive: true, verbatimSymlinks: true });
    }
  }
  return root;
}

function timeCloc(dir) {
  const started = performance.now();
  const out = execFileSync('cloc', ['--quiet', '--json', dir], { maxBuffer: 64 << 20 });
  const ms = performance.now() - started;
  const sum = JSON.parse(out).SUM;
  return { ms, code: sum.code, comment: sum.comment, blank: sum.blank };
}

function timeEngine(dir, limit) {
  const started = performance.now();
  const run = spawnSync(process.execPath, [SELF, '--child', dir, limit], { encoding: 'utf8', maxBuffer: 64 << 20 });
  const wallMs = performance.now() - started;
  if (run.status !== 0) throw new Error(`engine run failed: ${run.stderr}`);
  return { wallMs, ...JSON.parse(run.stdout) };
}

const best = (runs, key) => runs.reduce((a, b) => (b[key] < a[key] ? b : a));
const mb = (bytes) => (bytes / 1048576).toFixed(1);
const s = (ms) => (ms / 1000).toFixed(2);

function main() {
  const keep = process.argv.includes('--keep');
  const base = mkdtempSync(join(tmpdir(), 'qw-bench-'));
  try {
    console.log(`trees in ${base}; best of ${ROUNDS} rounds each\n`);
    const rows = [];
    for (const spec of TREES) {
      const dir = buildTree(base, spec);
      const size = treeSize(dir);
      const cloc = [];
      const engine = [];
      const unlimited = [];
      for (let round = 0; round < ROUNDS; round += 1) {
        cloc.push(timeCloc(dir));
        engine.push(timeEngine(dir, 'default'));
        unlimited.push(timeEngine(dir, 'unlimited'));
      }
      rows.push({ spec, size, cloc: best(cloc, 'ms'), engine: best(engine, 'wallMs'), unlimited: best(unlimited, 'wallMs') });
    }

    console.log('tree    size MB  files | cloc s | engine wall s (run s) | cloc/engine | peak RSS MB | peak heap MB | listing MB');
    for (const { spec, size, cloc, engine } of rows) {
      console.log(
        [
          spec.name.padEnd(7),
          mb(size.bytes).padStart(7),
          String(size.files).padStart(6),
          '|',
          s(cloc.ms).padStart(6),
          '|',
          `${s(engine.wallMs)} (${s(engine.ms)})`.padStart(21),
          '|',
          `${(cloc.ms / engine.wallMs).toFixed(1)}x`.padStart(11),
          '|',
          mb(engine.maxRss).padStart(11),
          '|',
          mb(engine.peakHeap).padStart(12),
          '|',
          mb(engine.listingBytes).padStart(10),
        ].join(' '),
      );
    }
    console.log('\nunlimited runs (every kept line held until the pages are made):');
    for (const { spec, unlimited } of rows) {
      console.log(
        `  ${spec.name.padEnd(7)} wall ${s(unlimited.wallMs)} s, ${unlimited.totalLines} lines, ` +
          `${unlimited.pages} pages, peak RSS ${mb(unlimited.maxRss)} MB, peak heap ${mb(unlimited.peakHeap)} MB`,
      );
    }
    console.log('\nfile fates (default run):');
    for (const { spec, engine, cloc } of rows) {
      const f = engine.files;
      console.log(
        `  ${spec.name.padEnd(7)} considered ${f.total}, included ${f.included}, ignored ${f.ignored}, ` +
          `skipped ${f.skipped}; kept lines ${engine.totalLines} (cloc code lines ${cloc.code})`,
      );
    }
  } finally {
    if (keep) console.log(`\nkept ${base}`);
    else rmSync(base, { recursive: true, force: true });
  }
}

if (process.argv[2] === '--child') await child(process.argv[3], process.argv[4]);
else main();
