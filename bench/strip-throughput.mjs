// Stripping throughput per language family on source files this machine already has
// (system headers, the Python and Perl libraries, shell scripts, installed JavaScript).
// Usage: node bench/strip-throughput.mjs [seconds per family, default 1]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { languageIndex } from '../web/engine/languages.js';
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
