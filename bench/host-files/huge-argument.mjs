// A read_project_file call whose rawPath is 64 MiB of base64, as a broken or hostile
// page could send: the time from the call to its refusal, and the host's peak resident
// memory around it. With a second build (the branch point, say), both run in the same
// rounds, their order alternating; medians over the rounds, with each round's load.
//   dbus-run-session -- xvfb-run -a node bench/host-files/huge-argument.mjs \
//     [--rounds N] [--before OTHER_AUTOMATION_BINARY]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { automationBinary, startApp } from '../../tests/e2e/harness.js';
import { descendantPids, residentMiB, resetPeak } from '../process-memory.mjs';

const { values: options } = parseArgs({ options: { rounds: { type: 'string', default: '5' }, before: { type: 'string' } } });

async function startBuild(label, binary) {
  const before = new Set(descendantPids('quirewise-autom'));
  const app = await startApp({ binary, scriptTimeoutMs: 600000 });
  const [host] = descendantPids('quirewise-autom').filter((pid) => !before.has(pid));
  return { label, app, host };
}

// In the page: the string made first, then only the call timed.
async function hugeCall(root) {
  const huge = btoa('a/'.repeat(24 << 20));
  const start = performance.now();
  const outcome = await window.quirewiseHost.invoke('read_project_file', { root, path: 'a', rawPath: huge }).then(
    () => 'answered',
    (error) => error.message.slice(0, 60),
  );
  return { ms: performance.now() - start, outcome };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const base = mkdtempSync(join(tmpdir(), 'qw-huge-argument-'));
const targets = [];
try {
  writeFileSync(join(base, 'a'), 'a\n');
  targets.push(await startBuild('now', automationBinary));
  if (options.before) targets.push(await startBuild('before', options.before));
  const figures = new Map(targets.map((target) => [target.label, { ms: [], peak: [] }]));
  const loads = [];
  const outcomes = new Map();
  for (let round = 0; round < Number(options.rounds); round += 1) {
    loads.push(loadavg()[0].toFixed(1));
    const order = round % 2 ? [...targets].reverse() : targets;
    for (const target of order) {
      resetPeak(target.host);
      const { ms, outcome } = await target.app.run(hugeCall, base);
      figures.get(target.label).ms.push(ms);
      figures.get(target.label).peak.push(residentMiB(target.host).peak);
      outcomes.set(target.label, outcome);
    }
  }
  console.log(`load average (1 min) at the start of each round: ${loads.join(', ')}`);
  for (const target of targets) {
    const { ms, peak } = figures.get(target.label);
    console.log(
      `${target.label}: refusal after ${(median(ms) / 1000).toFixed(2)} s (median of ${ms.length}), host peak ` +
        `${median(peak).toFixed(0)} MiB (${residentMiB(target.host).now.toFixed(0)} MiB after): ${outcomes.get(target.label)}`,
    );
  }
} finally {
  for (const target of targets) await target.app.quit().catch(() => {});
  rmSync(base, { recursive: true, force: true });
}
