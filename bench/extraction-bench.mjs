// Extraction speed and memory over real trees of C and C++ headers, side by side with cloc.
//
//   node bench/extraction-bench.mjs            # builds the trees in a temp folder, runs, cleans up
//   node bench/extraction-bench.mjs --keep     # leaves the trees for a profiler
//
// Every engine run happens in a child process of its own, so that its peak RSS is its own.
// Speed is compared against cloc's wall time on the same tree, the two interleaved round
// by round so that a busy machine slows both alike, as medians over the rounds with the
// load averages each round began at: once with the engine's whole-process
// wall time (Node start-up and module loading included), once with the time that
// runExtraction itself takes. Memory is looked at three ways: peak RSS, the heap that stays live
// (sampled after a forced collection every 100 files), and a run whose old space is capped
// far below the size of the tree.

import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import v8 from 'node:v8';
import { loads, median, roundLoadsLine } from './lib/rounds.mjs';

const SELF = fileURLToPath(import.meta.url);
const SYSTEM_INCLUDE = '/usr/include';
const ROUNDS = 3;
const CAPPED_OLD_SPACE_MB = 16;

// Folders of /usr/include that make up each tree: the large tree is about 25 MB in some
// 2,500 files, the huge one adds about 15 MB more. The trees hold distinct files (cloc
// counts a file only once when it meets a copy of it) and no file above 0.5 MB, so that
// peak memory can be compared across tree sizes rather than across largest files.
const LARGE = ['c++', 'linux', 'gtk-3.0', 'glib-2.0', 'X11', 'openssl'];
const MORE = ['unicode', 'gtk-4.0', 'x86_64-linux-gnu', 'webkitgtk-4.1', 'nss', 'tcl8.6', 'valgrind'];
const TREES = [
  { name: 'small', parts: ['linux', 'glib-2.0'] },
  { name: 'large', parts: LARGE },
  { name: 'huge', parts: [...LARGE, ...MORE] },
];

// Files of about 1 MB that each keep one line: the selection must not hold the texts that
// its lines were cut from.
const COMMENT_HEAVY_FILES = 150;

function commentHeavySource() {
  const text = `int kept_line = 1;\n/*${' a long comment\n'.repeat(65536)}*/\n`;
  const bytes = new TextEncoder().encode(text);
  const files = Array.from({ length: COMMENT_HEAVY_FILES }, (_, i) => ({
    path: `src/file${String(i).padStart(4, '0')}.c`,
    name: `file${String(i).padStart(4, '0')}.c`,
    extension: '.c',
    size: bytes.length,
  }));
  return {
    listFiles: async () => ({ files: files.map((file) => ({ ...file })), errors: [] }),
    readFile: async () => bytes.slice(),
    readMetadata: async (file) => ({ ...file }),
  };
}

// One engine run; `mode` is "default", "unlimited", "retained" (default options, with a
// forced collection and a heap sample every 100 files; needs --expose-gc) or
// "comment-heavy" (like "retained", over the comment-heavy files in memory).
async function child(dir, mode) {
  const { runExtraction } = await import('../web/engine/pipeline.js');
  const { createFsProjectSource } = await import('../tests/support/fs-project-source.js');
  const sampling = mode === 'retained' || mode === 'comment-heavy';
  let liveHeap = 0;
  const onProgress = sampling
    ? (event) => {
        if (event.phase === 'extract' && event.done % 100 !== 0) return;
        globalThis.gc();
        liveHeap = Math.max(liveHeap, v8.getHeapStatistics().used_heap_size);
      }
    : undefined;
  const started = performance.now();
  const result = await runExtraction({
    source: mode === 'comment-heavy' ? commentHeavySource() : createFsProjectSource(dir),
    overrides: mode === 'unlimited' ? { linesToExtract: Infinity } : {},
    onProgress,
  });
  const ms = performance.now() - started;
  const plain = result.summary.toJSON();
  process.stdout.write(
    JSON.stringify({
      ms,
      liveHeap,
      maxRss: process.resourceUsage().maxRSS * 1024,
      files: plain.files,
      totalLines: plain.selection.totalLines,
      pages: result.model.pageCount,
    }),
  );
}

async function treeSize(dir) {
  const { createFsProjectSource } = await import('../tests/support/fs-project-source.js');
  const listing = await createFsProjectSource(dir).listFiles();
  const sizes = listing.files.map((file) => file.size);
  return {
    bytes: sizes.reduce((sum, size) => sum + size, 0),
    files: sizes.length,
    largest: Math.max(...sizes),
    listingBytes: JSON.stringify(listing).length,
  };
}

function buildTree(base, { name, parts }) {
  const root = join(base, name);
  for (const part of parts) {
    cpSync(join(SYSTEM_INCLUDE, part), join(root, part), { recursive: true, verbatimSymlinks: true });
  }
  return root;
}

function timeCloc(dir) {
  const started = performance.now();
  const out = execFileSync('cloc', ['--quiet', '--json', dir], { maxBuffer: 64 << 20 });
  const ms = performance.now() - started;
  return { ms, code: JSON.parse(out).SUM.code };
}

function runEngine(dir, mode, nodeFlags = []) {
  const started = performance.now();
  const run = spawnSync(process.execPath, [...nodeFlags, SELF, '--child', dir, mode], {
    encoding: 'utf8',
    maxBuffer: 64 << 20,
  });
  const wallMs = performance.now() - started;
  if (run.status !== 0) return { failed: run.stderr.trim().split('\n').at(-1) };
  return { wallMs, ...JSON.parse(run.stdout) };
}

// The first run with the median of each timed figure: the counts are the same in every run.
const medianRun = (runs, keys) => ({ ...runs[0], ...Object.fromEntries(keys.map((key) => [key, median(runs.map((run) => run[key]))])) });
const mb = (bytes) => (bytes / 1048576).toFixed(1);
const s = (ms) => (ms / 1000).toFixed(2);
const row = (cells) => cells.map(([text, width]) => String(text).padStart(width)).join(' ');

async function main() {
  const keep = process.argv.includes('--keep');
  const base = mkdtempSync(join(tmpdir(), 'qw-bench-'));
  try {
    console.log(`trees in ${base}; speed is the median of ${ROUNDS} rounds\n`);
    const rows = [];
    for (const spec of TREES) {
      const dir = buildTree(base, spec);
      const size = await treeSize(dir);
      const cloc = [];
      const engine = [];
      const roundLoads = [];
      for (let round = 0; round < ROUNDS; round += 1) {
        roundLoads.push(loads());
        cloc.push(timeCloc(dir));
        engine.push(runEngine(dir, 'default'));
      }
      rows.push({
        spec,
        size,
        roundLoads,
        cloc: medianRun(cloc, ['ms']),
        engine: medianRun(engine, ['wallMs', 'ms', 'maxRss']),
        retained: runEngine(dir, 'retained', ['--expose-gc']),
        capped: runEngine(dir, 'default', [`--max-old-space-size=${CAPPED_OLD_SPACE_MB}`]),
        unlimited: runEngine(dir, 'unlimited'),
      });
    }

    console.log('speed (default options: 3000 lines, head and tail)');
    console.log('  tree     MB  files | cloc s | engine wall s (in run) | cloc / engine wall | cloc / engine run');
    for (const { spec, size, cloc, engine, roundLoads } of rows) {
      console.log(
        `  ${spec.name.padEnd(5)} ${row([
          [mb(size.bytes), 5],
          [size.files, 6],
          ['|', 1],
          [s(cloc.ms), 6],
          ['|', 1],
          [`${s(engine.wallMs)} (${s(engine.ms)})`, 22],
          ['|', 1],
          [`${(cloc.ms / engine.wallMs).toFixed(1)}x`, 18],
          ['|', 1],
          [`${(cloc.ms / engine.ms).toFixed(1)}x`, 17],
        ])}`,
      );
      console.log(`        ${roundLoadsLine(roundLoads)}`);
    }

    console.log('\nmemory (default options)');
    console.log(
      `  tree  largest file MB | listing MB | peak RSS MB | live heap MB | old space capped at ${CAPPED_OLD_SPACE_MB} MB`,
    );
    for (const { spec, size, engine, retained, capped } of rows) {
      console.log(
        `  ${spec.name.padEnd(5)} ${row([
          [mb(size.largest), 15],
          ['|', 1],
          [mb(size.listingBytes), 10],
          ['|', 1],
          [mb(engine.maxRss), 11],
          ['|', 1],
          [retained.failed ?? mb(retained.liveHeap), 12],
          ['|', 1],
          [capped.failed ?? `completes, peak RSS ${mb(capped.maxRss)} MB`, 36],
        ])}`,
      );
    }

    const heavy = runEngine('', 'comment-heavy', ['--expose-gc']);
    console.log(
      `\n${COMMENT_HEAVY_FILES} files of 1 MB in memory, one kept line each: live heap ` +
        `${heavy.failed ?? `${mb(heavy.liveHeap)} MB`}, ${heavy.totalLines} lines selected`,
    );

    console.log('\nunlimited runs (every kept line is held until the pages are made, by design)');
    for (const { spec, unlimited } of rows) {
      console.log(
        `  ${spec.name.padEnd(5)} wall ${s(unlimited.wallMs)} s, ${unlimited.totalLines} lines, ` +
          `${unlimited.pages} pages, peak RSS ${mb(unlimited.maxRss)} MB`,
      );
    }

    console.log('\nfile fates (default run)');
    for (const { spec, engine, cloc } of rows) {
      const f = engine.files;
      console.log(
        `  ${spec.name.padEnd(5)} considered ${f.total}, included ${f.included}, ignored ${f.ignored}, ` +
          `skipped ${f.skipped}; kept lines ${engine.totalLines} (cloc: ${cloc.code} code lines)`,
      );
    }
  } finally {
    if (keep) console.log(`\nkept ${base}`);
    else rmSync(base, { recursive: true, force: true });
  }
}

if (process.argv[2] === '--child') await child(process.argv[3], process.argv[4]);
else await main();
