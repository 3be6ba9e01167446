// The benchmark's trees: a large one copied from /usr/include, trees of 2,000, 20,000
// and 200,000 small generated C files, each file different so that cloc counts every
// one, and a real project: this repository's committed files.

import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const REPOSITORY = fileURLToPath(new URL('../..', import.meta.url));

const HEADER_PARTS = ['c++', 'linux', 'gtk-3.0', 'webkitgtk-4.1'];
const FILES_PER_FOLDER = 100;

function measure(root) {
  let bytes = 0;
  let files = 0;
  for (const entry of readdirSync(root, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile()) continue;
    files += 1;
    bytes += statSync(join(entry.parentPath ?? entry.path, entry.name)).size;
  }
  return { bytes, files };
}

// 25 lines of 600 to 650 bytes (more as the number grows): code, line and block
// comments, blank lines.
function smallCFile(n) {
  return `/*
 * Module ${n}: part of a generated project.
 */
#include <stdio.h>
#include "common.h"

// Counts the items above this module's threshold.
static int count_${n}(const int *items, int size) {
  int total = 0;
  for (int i = 0; i < size; i++) {
    if (items[i] > ${n % 97}) total++; /* only the large ones */
  }
  return total;
}

/* Prints one summary line. */
void report_${n}(const int *items, int size) {
  const char *label = "module ${n}: // not a comment";
  printf("%s %d of %d\\n", label, count_${n}(items, size), size);
}

int scale_${n}(int value) {
  // Doubles, then adds the module number.
  return value * 2 + ${n};
}
`;
}

function writeSmallTree(root, count) {
  for (let n = 0; n < count; n += 1) {
    const folder = Math.floor(n / FILES_PER_FOLDER);
    const dir = join(root, `group${String(Math.floor(folder / 20)).padStart(3, '0')}`, `part${String(folder % 20).padStart(2, '0')}`);
    if (n % FILES_PER_FOLDER === 0) mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, `module${n}.c`), smallCFile(n));
  }
}

/** The names of the trees that `buildTrees` can make. */
export const treeNames = Object.freeze(['headers', '2000', '20000', '200000', 'repo']);

/** The named trees (all by default) under `base`, each with its file count and bytes. */
export function buildTrees(base, names = treeNames) {
  const trees = [];
  for (const key of names) {
    if (!treeNames.includes(key)) throw new Error(`no tree named ${key}; there are ${treeNames.join(', ')}`);
    if (key === 'headers') {
      const root = join(base, 'headers');
      for (const part of HEADER_PARTS) {
        cpSync(join('/usr/include', part), join(root, part), { recursive: true, verbatimSymlinks: true });
      }
      trees.push({ key, name: `/usr/include ${HEADER_PARTS.join(', ')}`, root });
    } else if (key === 'repo') {
      const root = join(base, 'repo');
      mkdirSync(root);
      const archive = execFileSync('git', ['-C', REPOSITORY, 'archive', 'HEAD'], { maxBuffer: 1 << 30 });
      execFileSync('tar', ['-x', '-C', root], { input: archive });
      trees.push({ key, name: 'quirewise (this repository at HEAD)', root });
    } else {
      const count = Number(key);
      const root = join(base, `small-${count}`);
      writeSmallTree(root, count);
      trees.push({ key, name: `${count.toLocaleString('en')} small C files`, root });
    }
  }
  return trees.map((tree) => ({ ...tree, ...measure(tree.root) }));
}
