// The PDF road in the application for a full listing: 3000 lines, 60 pages, once mostly
// ASCII and once mostly CJK. Times the print (print page, web view print, file check)
// and the host's command alone, and gives the file's size.
//
//   dbus-run-session -- xvfb-run -a node bench/pdf-export/run.mjs \
//     [--rounds N] [--before OTHER_AUTOMATION_BINARY]
//
// Every round runs each build on both listings, the builds' order alternating by round,
// so that a machine busy with other work slows them alike; the figures are the medians
// over the rounds, with the load average at the start of each round. With --before, a
// second build (the branch point, say) runs in the same rounds, and the ratio of the
// medians, this build over that one, follows.

import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { automationBinary, startApp } from '../../tests/e2e/harness.js';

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

// In the page: chooses PDF, presses start and times the writing half of the run (from
// "正在生成 PDF…" to the saved path) and the host command inside it.
async function exportOnce(directory) {
  const type = (input, text) => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  type(document.querySelector('.desktop-row > input'), directory);
  document.querySelector('.desktop-radio > input[value=pdf]').click();
  await new Promise((resolve) => setTimeout(resolve, 50));

  const host = window.quirewiseHost;
  const invoke = host.invoke;
  let hostMs = 0;
  host.invoke = async (command, args) => {
    const started = performance.now();
    try {
      return await invoke(command, args);
    } finally {
      if (command === 'save_pdf_in_directory') hostMs += performance.now() - started;
    }
  };
  const start = document.querySelector('button.primary');
  const feedback = document.querySelector('.desktop-feedback');
  let writingAt = null;
  const observer = new MutationObserver(() => {
    if (writingAt === null && feedback.textContent.includes('正在生成 PDF…')) writingAt = performance.now();
  });
  observer.observe(feedback, { childList: true, subtree: true, characterData: true });
  start.click();
  await new Promise((resolve) => setTimeout(resolve, 0));
  while (start.disabled) await new Promise((resolve) => setTimeout(resolve, 5));
  const endedAt = performance.now();
  observer.disconnect();
  host.invoke = invoke;
  return {
    writeMs: endedAt - writingAt,
    hostMs,
    outcome: feedback.querySelector('.success, .error')?.textContent ?? '',
    summary: feedback.querySelector('.desktop-summary')?.textContent ?? '',
  };
}

const seconds = (ms) => (ms / 1000).toFixed(2);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

async function startBuild(label, binary) {
  const app = await startApp({ binary, scriptTimeoutMs: 600000 });
  await app.waitFor(() => document.querySelector('button.primary'));
  return { label, app };
}

async function main() {
  const { values: options } = parseArgs({ options: { rounds: { type: 'string', default: '5' }, before: { type: 'string' } } });
  const rounds = Number(options.rounds);
  const base = mkdtempSync(join(tmpdir(), 'qw-pdf-bench-'));
  const targets = [];
  try {
    targets.push(await startBuild('now', automationBinary));
    if (options.before) targets.push(await startBuild('before', options.before));
    const roots = Object.fromEntries(Object.entries(projects).map(([name, lineOf]) => [name, writeProject(base, name, lineOf)]));
    const runs = new Map();
    const loads = [];
    for (let round = 0; round < rounds; round += 1) {
      loads.push(loadavg()[0]);
      const order = round % 2 ? [...targets].reverse() : targets;
      for (const target of order) {
        for (const [name, root] of Object.entries(roots)) {
          const run = await target.app.run(exportOnce, root);
          if (!run.outcome.startsWith('已保存：')) throw new Error(`${target.label} ${name}: ${run.outcome}`);
          const saved = run.outcome.slice('已保存：'.length);
          run.pages = /^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [saved], { encoding: 'utf8' }))[1];
          run.size = statSync(saved).size;
          const key = `${target.label} ${name}`;
          runs.set(key, [...(runs.get(key) ?? []), run]);
        }
      }
    }
    console.log(`3000 lines of ${FILES * LINES_PER_FILE} kept; medians of ${rounds} interleaved rounds`);
    console.log(`load average (1 min) at the start of each round: ${loads.map((load) => load.toFixed(1)).join(', ')}\n`);
    console.log('build    listing   pages   print page + print + check   host command   file size');
    for (const target of targets) {
      for (const name of Object.keys(projects)) {
        const list = runs.get(`${target.label} ${name}`);
        const last = list[list.length - 1];
        console.log(
          `${target.label.padEnd(8)} ${name.padEnd(9)} ${last.pages.padStart(5)}   ${seconds(median(list.map((run) => run.writeMs))).padStart(22)} s   ${seconds(median(list.map((run) => run.hostMs))).padStart(10)} s   ${(last.size / 1024).toFixed(0).padStart(6)} KiB`,
        );
      }
    }
    if (targets.length === 2) {
      console.log('\nnow / before, ratio of the medians:');
      for (const name of Object.keys(projects)) {
        const of = (label, field) => median(runs.get(`${label} ${name}`).map((run) => run[field]));
        console.log(
          `  ${name.padEnd(9)} print page + print + check ${(of('now', 'writeMs') / of('before', 'writeMs')).toFixed(2)}   host command ${(of('now', 'hostMs') / of('before', 'hostMs')).toFixed(2)}`,
        );
      }
    }
  } finally {
    for (const target of targets) await target.app.quit();
    rmSync(base, { recursive: true, force: true });
  }
}

await main();
