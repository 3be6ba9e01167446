// The user's road in the real window, shared by the road benchmarks: a build's window
// with its two processes, one road from the press of start to the saved path, driven by
// the form helper the window tests use, and the medians and load averages that every
// figure is given with.

import { rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { startApp } from '../tests/e2e/harness.js';
import { runInWindow } from '../tests/e2e/window-form.js';
import { descendantPids, parentPid } from './process-memory.mjs';

export const writingStatus = Object.freeze({ docx: '正在生成 Word…', pdf: '正在生成 PDF…' });
const SAVED = '已保存：';

/** A window of `binary`, with its new web process and the host that started it. */
export async function openBuild(label, binary, { scriptTimeoutMs = 900000 } = {}) {
  const webBefore = new Set(descendantPids('WebKitWebProces'));
  const app = await startApp({ binary, scriptTimeoutMs });
  await app.waitFor(() => document.querySelector('button.primary'));
  const [webProcess] = descendantPids('WebKitWebProces').filter((pid) => !webBefore.has(pid));
  const hostProcess = webProcess ? parentPid(webProcess) : undefined;
  return { label, binary, app, webProcess, hostProcess };
}

// In the page: the invoke entry, wrapped once, sums each command's time from its call
// to its answer until the times are taken.
function timeCommands() {
  const host = window.quirewiseHost;
  if (!host.timedInvoke) {
    const invoke = host.invoke;
    host.commandMs = {};
    host.timedInvoke = async (command, args) => {
      const started = performance.now();
      try {
        return await invoke(command, args);
      } finally {
        host.commandMs[command] = (host.commandMs[command] ?? 0) + performance.now() - started;
      }
    };
    host.invoke = host.timedInvoke;
  }
  host.commandMs = {};
}

function takeCommandTimes() {
  return window.quirewiseHost.commandMs;
}

/**
 * One road with the form's values (`directory`, `format`, …): from the press to the
 * saved path shown, split where the writing step's status is first drawn, with each
 * command's summed time, and what `inspect(savedPath)` gives. The saved file is removed
 * then, so that the next road sees the same tree; a road that saves nothing is a failure.
 */
export async function timedRoad(app, form, { inspect } = {}) {
  await app.run(timeCommands);
  const outcome = await app.run(runInWindow, form);
  const commandMs = await app.run(takeCommandTimes);
  const [, savedLine = ''] = outcome.final.find(([kind]) => kind === 'success') ?? [];
  if (!savedLine.startsWith(SAVED)) {
    throw new Error(`${form.format} road on ${form.directory}: ${JSON.stringify(outcome.final)}`);
  }
  const savedPath = savedLine.slice(SAVED.length);
  const firstSeen = (kind, text) => outcome.firstSeenMs[`${kind}|${text}`];
  const totalMs = firstSeen('success', savedLine);
  const extractMs = firstSeen('desktop-status', writingStatus[form.format ?? 'docx']);
  try {
    return { totalMs, extractMs, writeMs: totalMs - extractMs, commandMs, inspected: inspect?.(savedPath) };
  } finally {
    rmSync(savedPath, { force: true });
  }
}

export const median = (values) => {
  const sorted = values.filter((value) => Number.isFinite(value)).sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

/** The load averages over 1, 5 and 15 minutes. */
export const loads = () => loadavg().map((load) => load.toFixed(1)).join(' ');

export const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
