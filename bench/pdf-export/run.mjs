// The PDF road in the application for a full listing: 3000 lines, 60 pages, once mostly
// ASCII and once mostly CJK. Times the whole road (from the press to the saved path), its
// writing half and the host's command alone, and gives the file's size. The writing half
// starts when "正在生成 PDF…" is drawn, which is after the print page has been built and
// measured: that work shows in the whole road only.
//
//   dbus-run-session -- xvfb-run -a node bench/pdf-export/run.mjs \
//     [--rounds N] [--before OTHER_AUTOMATION_BINARY]
//
// Options: --rounds N (default 7); --before OTHER_AUTOMATION_BINARY, a second build (the
// branch point, say) that runs in the same rounds, the builds' order swapped every round,
// so that a machine busy with other work slows both alike. The figures are medians over
// the rounds, with the load averages each round began at.

import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { automationBinary } from '../../tests/e2e/harness.js';
import { openBuild } from '../lib/builds.mjs';
import { timedRoad } from '../lib/road.mjs';
import { inRoundOrder, loads, median, roundLoadsLine } from '../lib/rounds.mjs';

const FILES = 20;
const LINES_PER_FILE = 200;

const projects = {
  ascii: (file, line) => `    result_${file}_${line} = transform(input[${line}], options.scale * ${line}) + offset;`,
  cjk: (file, line) => `    输出${file}_${line} = 转换(输入[${line}], "页眉与页码按软件著作权登记要求排版");`,
};

function writeProject(base, name, lineOf) {
  const root = join(base, name);
  mkdirSync(join(root, 'src'), { recursive: true });
  for (let file = 0; file < FILES; file += 1) {
    const lines = Array.from({ length: LINES_PER_FILE }, (_, line) => lineOf(file, line));
    writeFileSync(join(root, 'src', `part${String(file).padStart(2, '0')}.c`), `${lines.join('\n')}\n`);
  }
  return root;
}

const seconds = (ms) => (ms / 1000).toFixed(2);

// The whole road, its writing half and the host's print command, with the file's pages
// and size.
async function exportAndCheck(target, root) {
  const run = await timedRoad(target.app, { directory: root, format: 'pdf' }, {
    inspect: (saved) => ({
      pages: /^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [saved], { encoding: 'utf8' }))[1],
      size: statSync(saved).size,
    }),
  });
  return { roadMs: run.totalMs, writeMs: run.writeMs, hostMs: run.commandMs.save_pdf_in_directory ?? NaN, ...run.inspected };
}

async function main() {
  const { values: options } = parseArgs({ options: { rounds: { type: 'string', default: '7' }, before: { type: 'string' } } });
  const rounds = Number(options.rounds);
  const base = mkdtempSync(join(tmpdir(), 'qw-pdf-bench-'));
  const targets = [];
  try {
    const roots = Object.fromEntries(Object.entries(projects).map(([name, lineOf]) => [name, writeProject(base, name, lineOf)]));
    targets.push(await openBuild('now', automationBinary, { scriptTimeoutMs: 600000 }));
    if (options.before) targets.push(await openBuild('before', options.before, { scriptTimeoutMs: 600000 }));
    const runs = new Map();
    const roundLoads = [];
    for (let round = 0; round < rounds; round += 1) {
      roundLoads.push(loads());
      for (const [name, root] of Object.entries(roots)) {
        for (const target of inRoundOrder(targets, round)) {
          const key = `${name} ${target.label}`;
          if (!runs.has(key)) runs.set(key, []);
          runs.get(key).push(await exportAndCheck(target, root));
        }
      }
      process.stderr.write(`round ${round + 1} of ${rounds} done\n`);
    }
    console.log(`3000 lines of ${FILES * LINES_PER_FILE} kept; medians of ${rounds} interleaved rounds`);
    console.log(`${roundLoadsLine(roundLoads)}\n`);
    console.log('listing   build    pages   whole road   writing half   host command   file size   road now/before   writing now/before');
    for (const name of Object.keys(roots)) {
      const nowOf = (key) => median(runs.get(`${name} now`).map((run) => run[key]));
      for (const target of targets) {
        const list = runs.get(`${name} ${target.label}`);
        const of = (key) => median(list.map((run) => run[key]));
        const ratio = (key) => (target.label === 'before' ? `${(nowOf(key) / of(key)).toFixed(2)}x` : '');
        console.log(
          `${name.padEnd(9)} ${target.label.padEnd(7)} ${list[0].pages.padStart(5)}   ${seconds(of('roadMs')).padStart(8)} s   ` +
            `${seconds(of('writeMs')).padStart(10)} s   ${seconds(of('hostMs')).padStart(10)} s   ` +
            `${(of('size') / 1024).toFixed(0).padStart(6)} KiB   ${ratio('roadMs').padStart(15)}   ${ratio('writeMs').padStart(18)}`,
        );
      }
    }
  } finally {
    for (const target of targets) await target.app.quit();
    rmSync(base, { recursive: true, force: true });
  }
}

await main();
