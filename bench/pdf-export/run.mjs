// The PDF road in the application for a full listing: 3000 lines, 60 pages, once mostly
// ASCII and once mostly CJK. Times the print (print page, web view print, file check)
// and the host's command alone, and gives the file's size.
//
//   dbus-run-session -- xvfb-run -a node bench/pdf-export/run.mjs

import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp } from '../../tests/e2e/harness.js';

const ROUNDS = 3;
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

async function main() {
  const base = mkdtempSync(join(tmpdir(), 'qw-pdf-bench-'));
  const app = await startApp({ scriptTimeoutMs: 600000 });
  try {
    await app.waitFor(() => document.querySelector('button.primary'));
    console.log(`3000 lines of ${FILES * LINES_PER_FILE} kept, best of ${ROUNDS} rounds\n`);
    console.log('listing   pages   print page + print + check   host command   file size');
    for (const [name, lineOf] of Object.entries(projects)) {
      const root = writeProject(base, name, lineOf);
      const runs = [];
      for (let round = 0; round < ROUNDS; round += 1) runs.push(await app.run(exportOnce, root));
      const bestRun = runs.reduce((a, b) => (b.writeMs < a.writeMs ? b : a));
      if (!bestRun.outcome.startsWith('已保存：')) throw new Error(`${name}: ${bestRun.outcome}`);
      const saved = bestRun.outcome.slice('已保存：'.length);
      const pages = /^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [saved], { encoding: 'utf8' }))[1];
      const size = statSync(saved).size;
      console.log(
        `${name.padEnd(9)} ${pages.padStart(5)}   ${seconds(bestRun.writeMs).padStart(22)} s   ${seconds(bestRun.hostMs).padStart(10)} s   ${(size / 1024).toFixed(0).padStart(6)} KiB`,
      );
    }
  } finally {
    await app.quit();
    rmSync(base, { recursive: true, force: true });
  }
}

await main();
