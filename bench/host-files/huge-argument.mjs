// A read_project_file call whose rawPath is 64 MiB of base64, as a broken or hostile
// page could send: the time from the call to its refusal, and the host's peak resident
// memory around it. With a second build (the branch point, say), both run in the same
// rounds, their order alternating; medians over the rounds, with each round's load.
//   dbus-run-session -- xvfb-run -a node bench/host-files/huge-argument.mjs \
//     [--rounds N] [--before OTHER_AUTOMATION_BINARY]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { automationBinary } from '../../tests/e2e/harness.js';
import { openBuild } from '../lib/builds.mjs';
import { residentMiB, resetPeak } from '../lib/processes.mjs';
import { inRoundOrder, loads, median, roundLoadsLine } from '../lib/rounds.mjs';

const { values: options } = parseArgs({ options: { rounds: { type: 'string', default: '5' }, before: { type: 'string' } } });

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

const base = mkdtempSync(join(tmpdir(), 'qw-huge-argument-'));
const targets = [];
try {
  writeFileSync(join(base, 'a'), 'a\n');
  targets.push(await openBuild('now', automationBinary, { scriptTimeoutMs: 600000 }));
  if (options.before) targets.push(await openBuild('before', options.before, { scriptTimeoutMs: 600000 }));
  const figures = new Map(targets.map((target) => [target.label, { ms: [], peak: [] }]));
  const roundLoads = [];
  const outcomes = new Map();
  for (let round = 0; round < Number(options.rounds); round += 1) {
    roundLoads.push(loads());
    for (const target of inRoundOrder(targets, round)) {
      resetPeak(target.hostProcess);
      const { ms, outcome } = await target.app.run(hugeCall, base);
      figures.get(target.label).ms.push(ms);
      figures.get(target.label).peak.push(residentMiB(target.hostProcess).peak);
      outcomes.set(target.label, outcome);
    }
  }
  console.log(roundLoadsLine(roundLoads));
  for (const target of targets) {
    const { ms, peak } = figures.get(target.label);
    console.log(
      `${target.label}: refusal after ${(median(ms) / 1000).toFixed(2)} s (median of ${ms.length}), host peak ` +
        `${median(peak).toFixed(0)} MiB (${residentMiB(target.hostProcess).now.toFixed(0)} MiB after): ${outcomes.get(target.label)}`,
    );
  }
} finally {
  for (const target of targets) await target.app.quit().catch(() => {});
  rmSync(base, { recursive: true, force: true });
}
