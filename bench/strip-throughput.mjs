// Stripping throughput per language family on source files this machine already has
// (system headers, the Python and Perl libraries, shell scripts, installed JavaScript and
// TypeScript, HTML and XML documentation), and on whole trees with each file's language
// detected; then on crafted texts that a scan which searched again at every step would take
// seconds or minutes for, and on one-line minified files of the script extensions that
// are not tested for minification, each at two sizes to show the time grows with the size.
// Usage: node bench/strip-throughput.mjs [--before DIR] [--rounds N]
//        [seconds per family, default 1] [MB per crafted text, default 1]
//        [MB per minified file, default 5]
// With --before, the engine of the checkout at DIR (web/engine there) runs too, round by
// round alternating with this one, and each figure is given for both. Each row ends with
// the load averages (1, 5, 15 min) at the start of each of its rounds.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { inRoundOrder, loads, median } from './lib/rounds.mjs';

const repoRoot = fileURLToPath(new URL('..', import.meta.url));
const MAX_BYTES_PER_FAMILY = 16 * 1024 * 1024;

function parseArguments(argv) {
  const options = { before: null, rounds: 5, positional: [] };
  for (let index = 0; index < argv.length; index += 1) {
    if (argv[index] === '--before') options.before = resolve(argv[++index]);
    else if (argv[index] === '--rounds') options.rounds = Number(argv[++index]);
    else options.positional.push(argv[index]);
  }
  return options;
}

async function engineAt(root, name) {
  const module = (file) => import(pathToFileURL(join(root, 'web/engine', file)).href);
  const { stripComments } = await module('stripper.js');
  const { detectLanguage, languageIndex } = await module('languages.js');
  return { name, stripComments, detectLanguage, languageIndex };
}

/**
 * Files under `roots` whose names end in one of `suffixes` (any name when `suffixes` is
 * null), walked to a bounded size.
 */
function collect(roots, suffixes) {
  const files = [];
  let total = 0;
  const walk = (dir, depth) => {
    let entries;
    try {
      entries = readdirSync(dir, { withFileTypes: true });
    } catch {
      return;
    }
    entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const entry of entries) {
      if (total >= MAX_BYTES_PER_FAMILY) return;
      const path = join(dir, entry.name);
      if (entry.isDirectory() && depth < 12) walk(path, depth + 1);
      else if (entry.isFile() && (suffixes === null || suffixes.some((s) => entry.name.endsWith(s)))
        && !entry.name.endsWith('.min.js')) {
        const size = statSync(path).size;
        if (size > 0 && size < 2 * 1024 * 1024) {
          files.push({ path, text: new TextDecoder('utf-8').decode(readFileSync(path)) });
          total += size;
        }
      }
    }
  };
  for (const root of roots) walk(root, 0);
  return { files, bytes: total };
}

const seconds = (start) => Number(process.hrtime.bigint() - start) / 1e9;

const families = [
  ['c', ['/usr/include'], ['.h']],
  ['cpp', ['/usr/include', '/usr/local/include', '/usr/share/cmake-3.25'], ['.hpp', '.cpp']],
  ['python', ['/usr/lib/python3/dist-packages', '/usr/lib/python3.11'], ['.py']],
  ['perl', ['/usr/share/perl', '/usr/share/perl5'], ['.pm', '.pl']],
  ['shell', ['/usr/lib', '/usr/share', '/etc'], ['.sh']],
  ['javascript', ['/usr/share/javascript', join(repoRoot, 'node_modules')], ['.js']],
  ['php', ['/usr/share', '/usr/lib'], ['.php']],
  ['cmake', ['/usr/share/cmake-3.25', '/usr/lib'], ['.cmake']],
  ['typescript', [join(repoRoot, 'node_modules')], ['.ts']],
  ['html', ['/usr/share/doc', '/usr/share', '/usr/lib'], ['.html', '.htm']],
  ['xml', ['/usr/share'], ['.xml', '.svg']],
];

// Whole trees: each file's language detected from its name (and, for four extensions,
// its text), files without a profile left out.
const trees = [
  ['system headers', ['/usr/include']],
  ['node_modules', [join(repoRoot, 'node_modules')]],
  ['this checkout', [join(repoRoot, 'web'), join(repoRoot, 'src'), join(repoRoot, 'tests'), join(repoRoot, 'bench')]],
];

/**
 * MB/s of each engine over the files, median of `rounds` rounds of about `budget`
 * seconds each, the engines alternating round by round; and the load of every round.
 */
function throughput(engines, profileOf, files, bytes, budget, rounds) {
  const rates = new Map(engines.map((engine) => [engine, []]));
  const roundLoads = [];
  const work = new Map(engines.map((engine) => [
    engine, files.map(({ path, text }) => ({ text, profile: profileOf(engine, path, text) })),
  ]));
  let kept = 0;
  for (const engine of engines) {
    kept = 0;
    for (const { text, profile } of work.get(engine)) kept += engine.stripComments(text, profile).lines.length; // warm-up
  }
  for (let round = 0; round < rounds; round += 1) {
    roundLoads.push(loads());
    for (const engine of inRoundOrder(engines, round)) {
      const texts = work.get(engine);
      let passes = 0;
      const start = process.hrtime.bigint();
      let elapsed = 0;
      while (elapsed < budget) {
        for (const { text, profile } of texts) engine.stripComments(text, profile);
        passes += 1;
        elapsed = seconds(start);
      }
      rates.get(engine).push((bytes / 1e6) * passes / elapsed);
    }
  }
  return { rates: engines.map((engine) => median(rates.get(engine))), kept, roundLoads };
}

/** `unit` repeated to about `length` code units, then `tail`. */
const repeated = (unit, length, tail = '') => unit.repeat(Math.max(1, Math.round(length / unit.length))) + tail;

/** A raw string whose closer is about a tenth of `n`: `opener`, ten near closers, `closer`. */
const rawString = (n, make, breakAfterOpener) => {
  const k = Math.max(2, Math.round(n / 11));
  const { opener, near, closer } = make(k);
  return `${opener}${breakAfterOpener ? '\n' : ''}${near.repeat(10)}${breakAfterOpener ? '\n' : ''}${closer} // c`;
};
const rustRaw = (k) => ({ opener: `r${'#'.repeat(k)}"`, near: `"${'#'.repeat(k - 1)}`, closer: `"${'#'.repeat(k)}` });
const cppRaw = (k) => ({ opener: `R"${'"'.repeat(k)}(`, near: `)${'"'.repeat(k)}`, closer: `)${'"'.repeat(k + 1)}` });
const luaLong = (k) => ({ opener: `--[${'='.repeat(k)}[`, near: `]${'='.repeat(k - 1)}]`, closer: `]${'='.repeat(k)}]` });

// Each builds a text of about `n` code units, which the engine strips after detecting its
// language from the extension; `.m` texts are detected from their text as well.
const craftedTexts = [
  ['.ts', 'a / opens a class that never closes', (n) => repeated('(/[', n)],
  ['.ts', 'division after division', (n) => repeated('x/', n, ' // c')],
  ['.kt', 'nested openers before their closers', (n) => `${repeated('/* ', n / 2)}${repeated('*/ ', n / 2)}x`],
  ['.cpp', 'R" without (', (n) => repeated('R"', n, ' // c')],
  ['.cpp', 'raw-string closer of ) in a run of )', (n) => `R"${repeated(')', n / 5)}(${repeated(')', (4 * n) / 5)}"`],
  ['.ps1', '@" before a long run of blanks', (n) => `${repeated('@"x"', n / 2)}@"${repeated(' ', n / 2)}`],
  ['.php', 'here-document line with inner blanks', (n) => `<<<EOT\nx${repeated(' ', n)}x\nEOT`],
  ['.rb', 'here-document line with inner blanks', (n) => `<<EOT\nx${repeated(' ', n)}x\nEOT`],
  ['.rs', 'raw string, closer n/11 long, 10 near ones', (n) => rawString(n, rustRaw, false)],
  ['.rs', 'raw string, the near ones on the next line', (n) => rawString(n, rustRaw, true)],
  ['.cpp', 'raw string, closer n/11 long, 10 near ones', (n) => rawString(n, cppRaw, false)],
  ['.cpp', 'raw string, the near ones on the next line', (n) => rawString(n, cppRaw, true)],
  ['.lua', 'long comment, closer n/11 long, 10 near ones', (n) => rawString(n, luaLong, false)],
  ['.m', 'blank lines before MATLAB code', (n) => repeated('\n', n, 'x = 1;\n')],
];

/** Detects and strips `text` as a file at `path`; answers the kept code units. */
function detectAndStrip(engine, path, text) {
  const { lines } = engine.stripComments(text, engine.detectLanguage(path, text));
  return lines.reduce((sum, line) => sum + line.length, 0);
}

/**
 * Times the text that `make` builds at `size` code units and at half that size, for each
 * engine: `rounds` rounds, the engines and the two sizes alternating, medians in ms.
 */
function growth(engines, path, make, size, rounds) {
  const texts = { whole: make(size), half: make(Math.round(size / 2)) };
  const times = new Map(engines.map((engine) => [engine, { whole: [], half: [], kept: 0 }]));
  const roundLoads = [];
  for (let round = 0; round < rounds; round += 1) {
    roundLoads.push(loads());
    for (const engine of inRoundOrder(engines, round)) {
      const entry = times.get(engine);
      for (const key of round % 2 === 0 ? ['half', 'whole'] : ['whole', 'half']) {
        const start = process.hrtime.bigint();
        const kept = detectAndStrip(engine, path, texts[key]);
        entry[key].push(seconds(start) * 1e3);
        if (key === 'whole') entry.kept = kept;
      }
    }
  }
  return {
    mb: texts.whole.length / 1e6,
    roundLoads,
    results: engines.map((engine) => {
      const entry = times.get(engine);
      return { whole: median(entry.whole), half: median(entry.half), kept: entry.kept };
    }),
  };
}

const column = (value, width, digits = 1) => value.toFixed(digits).padStart(width);

function printGrowth(label, { mb, roundLoads, results }) {
  const cells = results.map(({ whole, half }) => `${column(whole, 10)} ${column(half, 9)} ${column(whole / half, 6, 2)}`);
  const kept = results.map((r) => String(r.kept)).join('/');
  console.log(`${label.padEnd(52)} ${column(mb, 5, 2)} ${cells.join(' |')} ${kept.padStart(10)}  load ${roundLoads.join('; ')}`);
}

function growthHeader(engines) {
  const cells = engines.map((e) => `${`${e.name} ms`.padStart(10)} ${'ms half'.padStart(9)} ${'ratio'.padStart(6)}`);
  return `${''.padEnd(52)} ${'MB'.padStart(5)} ${cells.join(' |')} ${'kept units'.padStart(10)}`;
}

function printThroughput(label, files, bytes, { rates, kept, roundLoads }) {
  console.log(
    `${label.padEnd(14)} ${String(files.length).padStart(6)} ${column(bytes / 1e6, 6)} `
      + `${rates.map((rate) => column(rate, 7)).join(' ')} ${String(kept).padStart(12)}  load ${roundLoads.join('; ')}`,
  );
}

const options = parseArguments(process.argv.slice(2));
const [budget, craftedMb, minifiedMb] = [
  Number(options.positional[0] ?? 1), Number(options.positional[1] ?? 1), Number(options.positional[2] ?? 5),
];
const engines = [await engineAt(repoRoot, 'after')];
if (options.before) engines.unshift(await engineAt(options.before, 'before'));
const names = engines.map((e) => e.name).join(', ');

console.log(`node ${process.version}; engines: ${names}; ${options.rounds} rounds`);
console.log(`\nsource files, median MB/s of rounds of ${budget} s`);
console.log(`family          files     MB ${engines.map((e) => e.name.padStart(8)).join('')}   kept lines`);
for (const [id, roots, suffixes] of families) {
  const { files, bytes } = collect(roots, suffixes);
  if (files.length === 0) {
    console.log(`${id.padEnd(10)}  (no files found)`);
    continue;
  }
  const byId = (engine) => engine.languageIndex.byId.get(id);
  printThroughput(id, files, bytes, throughput(engines, byId, files, bytes, budget, options.rounds));
}

console.log(`\nwhole trees, languages detected, median MB/s of rounds of ${budget} s`);
for (const [label, roots] of trees) {
  const all = collect(roots, null);
  const files = all.files.filter(({ path, text }) => engines[0].detectLanguage(path, text) !== null);
  const bytes = files.reduce((sum, { text }) => sum + Buffer.byteLength(text), 0);
  const detected = (engine, path, text) => engine.detectLanguage(path, text);
  printThroughput(label, files, bytes, throughput(engines, detected, files, bytes, budget, options.rounds));
}

console.log(`\ncrafted texts, ${craftedMb} MB each (ASCII: one code unit a byte); ratio = whole / half`);
console.log(growthHeader(engines));
for (const [extension, label, make] of craftedTexts) {
  const size = Math.round(craftedMb * 1e6);
  printGrowth(`${extension} ${label}`, growth(engines, `crafted${extension}`, make, size, options.rounds));
}

// Real minified scripts, made into one line and repeated to the size: source-map comments
// are taken out, so that no line comment ends the line early.
const minifiedSources = ['jszip/dist/jszip.min.js', 'pako/dist/pako.min.js', 'preact/dist/preact.min.js', 'htm/dist/htm.js'];
const minifiedUnit = minifiedSources
  .map((file) => readFileSync(join(repoRoot, 'node_modules', file), 'utf8'))
  .map((text) => text.replace(/\/\/# sourceMappingURL=\S*/g, '').replace(/\r?\n/g, ' '))
  .join(';');
console.log(`\none-line minified scripts, ${minifiedMb} MB each (ASCII)`);
console.log(growthHeader(engines));
for (const extension of ['.jsx', '.wpy', '.ts', '.tsx', '.groovy', '.gradle']) {
  const path = `bundle${extension}`;
  const label = `${extension} (${engines[0].detectLanguage(path).id})`;
  printGrowth(label, growth(engines, path, (n) => repeated(minifiedUnit, n), Math.round(minifiedMb * 1e6), options.rounds));
}
