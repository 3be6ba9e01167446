// The user's road in the real window, shared by the road benchmarks: one road from the
// press of start to the saved path, driven by the form helper the window tests use.

import { rmSync } from 'node:fs';
import { runInWindow } from '../../tests/e2e/window-form.js';

export const writingStatus = Object.freeze({ docx: '正在生成 Word…', pdf: '正在生成 PDF…' });
const SAVED = '已保存：';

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
 * moment the saved path enters the page, split where the writing step's status enters
 * it, with each command's summed time, and what `inspect(savedPath)` gives. Both moments
 * are when a MutationObserver on the feedback area sees the text, not when a frame
 * showing it is painted: the paint follows within a frame. The saved file is removed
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
