// Stripping throughput per language family on source files this machine already has
// (system headers, the Python and Perl libraries, shell scripts, installed JavaScript);
// then on crafted lines that a scan which searched again at every step would take
// seconds or minutes for, and on one-line minified files of the script extensions that
// are not tested for minification, each at two sizes to show the time grows with the size.
// Usage: node bench/strip-throughput.mjs [seconds per family, default 1]
//        [MB per crafted line, default 1] [MB per minified file, default 5]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { detectLanguage, languageIndex } from '../web/engine/languages.js';
import { stripComments } from '../web/engine/stripper.js';

const repoRoot = fileURLToPath(new URL('..', import.meta.url));
const MAX_BYTES_PER_FAMILY = 16 * 1024 * 1024;

/** Files under `roots` whose names end in one of `suffixes`, walked to a bounded size. */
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
      else if (entry.isFile() && suffixes.some((s) => entry.name.endsWith(s))
        && !entry.name.endsWith('.min.js')) {
        const size = statSync(path).size;
        if (size > 0 && size < 2 * 1024 * 1024) {
          files.push(new TextDecoder('utf-8').decode(readFileSync(path)));
          total += size;
        }
      }
    }
  };
  for (const root of roots) walk(root, 0);
  return { files, bytes: total };
}

const families = [
  ['c', ['/usr/include'], ['.h']],
  ['cpp', ['/usr/include', '/usr/local/include', '/usr/share/cmake-3.25'], ['.hpp', '.cpp']],
  ['python', ['/usr/lib/python3/dist-packages', '/usr/lib/python3.11'], ['.py']],
  ['perl', ['/usr/share/perl', '/usr/share/perl5'], ['.pm', '.pl']],
  ['shell', ['/usr/lib', '/usr/share', '/etc'], ['.sh']],
  ['javascript', ['/usr/share/javascript', join(repoRoot, 'node_modules')], ['.js']],
  ['php', ['/usr/share', '/usr/lib'], ['.php']],
  ['cmake', ['/usr/share/cmake-3.25', '/usr/lib'], ['.cmake']],
];

const seconds = Number(process.argv[2] ?? 1);
const craftedMb = Number(process.argv[3] ?? 1);
const minifiedMb = Number(process.argv[4] ?? 5);
console.log(`node ${process.version}, ${seconds} s per family`);
console.log('family      files     MB    MB/s   kept lines');
for (const [id, roots, suffixes] of families) {
  const { files, bytes } = collect(roots, suffixes);
  if (files.length === 0) {
    console.log(`${id.padEnd(10)}  (no files found)`);
    continue;
  }
  const profile = languageIndex.byId.get(id);
  let kept = 0;
  for (const text of files) kept += stripComments(text, profile).lines.length; // warm-up
  let rounds = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0;
  while (elapsed < seconds) {
    for (const text of files) stripComments(text, profile);
    rounds += 1;
    elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  }
  const mb = bytes / 1e6;
  const rate = (mb * rounds) / elapsed;
  console.log(
    `${id.padEnd(10)} ${String(files.length).padStart(6)} ${mb.toFixed(1).padStart(6)} `
      + `${rate.toFixed(1).padStart(7)} ${String(kept).padStart(12)}`,
  );
}

/** `unit` repeated to about `length` code units, then `tail`. */
const repeated = (unit, length, tail = '') => unit.repeat(Math.max(1, Math.round(length / unit.length))) + tail;

// Each builds a text of about `n` code units.
const craftedLines = [
  ['.ts', 'a / opens a class that never closes', (n) => repeated('(/[', n)],
  ['.ts', 'division after division', (n) => repeated('x/', n, ' // c')],
  ['.kt', 'nested openers before their closers', (n) => `${repeated('/* ', n / 2)}${repeated('*/ ', n / 2)}x`],
  ['.cpp', 'R" without (', (n) => repeated('R"', n, ' // c')],
  ['.cpp', 'raw-string closer of ) in a run of )', (n) => `R"${repeated(')', n / 5)}(${repeated(')', (4 * n) / 5)}"`],
  ['.ps1', '@" before a long run of blanks', (n) => `${repeated('@"x"', n / 2)}@"${repeated(' ', n / 2)}`],
  ['.php', 'here-document line with inner blanks', (n) => `<<<EOT\nx${repeated(' ', n)}x\nEOT`],
  ['.rb', 'here-document line with inner blanks', (n) => `<<EOT\nx${repeated(' ', n)}x\nEOT`],
];

/** The fastest of three runs, in seconds, and the number of kept code units. */
function timeOnce(text, profile) {
  let best = Infinity;
  let kept = 0;
  for (let run = 0; run < 3; run += 1) {
    const start = process.hrtime.bigint();
    const { lines } = stripComments(text, profile);
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
    kept = lines.reduce((sum, line) => sum + line.length, 0);
  }
  return { best, kept };
}

/** Times the text that `make` builds at `size` code units and at half that size. */
function report(label, make, size, profile) {
  const text = make(size);
  const half = timeOnce(make(Math.round(size / 2)), profile);
  const whole = timeOnce(text, profile);
  const mb = text.length / 1e6;
  console.log(
    `${label.padEnd(48)} ${mb.toFixed(2).padStart(5)} ${(mb / whole.best).toFixed(1).padStart(8)} `
      + `${(whole.best * 1e3).toFixed(1).padStart(9)} ${(half.best * 1e3).toFixed(1).padStart(8)} `
      + `${(whole.best / half.best).toFixed(2).padStart(6)} ${String(whole.kept).padStart(9)}`,
  );
}

const header = `${''.padEnd(48)}    MB     MB/s  ms whole  ms half  ratio kept units`;
console.log(`\ncrafted lines, ${craftedMb} MB each (ASCII: one code unit a byte)`);
console.log(header);
for (const [extension, label, make] of craftedLines) {
  report(`${extension} ${label}`, make, Math.round(craftedMb * 1e6), detectLanguage(`crafted${extension}`));
}

// Real minified scripts, made into one line and repeated to the size: source-map comments
// are taken out, so that no line comment ends the line early.
const minifiedSources = ['jszip/dist/jszip.min.js', 'pako/dist/pako.min.js', 'preact/dist/preact.min.js', 'htm/dist/htm.js'];
const minifiedUnit = minifiedSources
  .map((file) => readFileSync(join(repoRoot, 'node_modules', file), 'utf8'))
  .map((text) => text.replace(/\/\/# sourceMappingURL=\S*/g, '').replace(/\r?\n/g, ' '))
  .join(';');
console.log(`\none-line minified scripts, ${minifiedMb} MB each (ASCII)`);
console.log(header);
for (const extension of ['.jsx', '.wpy', '.ts', '.tsx', '.groovy', '.gradle']) {
  const profile = detectLanguage(`bundle${extension}`);
  report(`${extension} (${profile.id})`, (n) => repeated(minifiedUnit, n), Math.round(minifiedMb * 1e6), profile);
}
