// The listing and reading commands as the page sees them, through the bridge: the
// listing's JSON reply parsed, a file's reply turned into its bytes, each the median of
// three runs, with the load averages at the start. Then the host's
// resident memory around three listings of the tree: 1 s after each, and 10 s after,
// by when JavaScriptCore has collected the reply's string in the host.
//   xvfb-run -a node bench/host-files/page-read.mjs TREE [AUTOMATION_BINARY]
import { automationBinary } from '../../tests/e2e/harness.js';
import { openBuild } from '../lib/builds.mjs';
import { residentMiB, resetPeak } from '../lib/processes.mjs';
import { loads, median } from '../lib/rounds.mjs';

const tree = process.argv[2];
const binary = process.argv[3] ?? automationBinary;
const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const { app, hostProcess: host } = await openBuild('page', binary, { scriptTimeoutMs: 600000 });
try {
  console.log(`load average (1, 5, 15 min) at the start: ${loads()}`);
  const memory = [];
  await wait(1000);
  memory.push({ when: 'started', soon: residentMiB(host).now });
  for (let round = 1; round <= 3; round += 1) {
    resetPeak(host);
    const files = await app.run(async (root) => (await window.quirewiseHost.invoke('list_project_files', { root })).files.length, tree);
    await wait(1000);
    const soon = residentMiB(host);
    await wait(9000);
    memory.push({ when: `listing ${round} (${files} files)`, peak: soon.peak, soon: soon.now, later: residentMiB(host).now });
  }

  const timed = await app.run(async (root) => {
    const invoke = window.quirewiseHost.invoke;
    const runs = async (count, fn) => {
      const ms = [];
      let value;
      for (let i = 0; i < count; i += 1) {
        const start = performance.now();
        value = await fn();
        ms.push(performance.now() - start);
      }
      return { ms, value };
    };
    const listed = await runs(3, () => invoke('list_project_files', { root }));
    const small = listed.value.files.filter((f) => f.path !== 'big.txt').slice(0, 5000);
    const reads = await runs(3, async () => {
      let bytes = 0;
      for (const file of small) bytes += (await invoke('read_project_file', { root, path: file.path })).length;
      return bytes;
    });
    const big = await runs(3, async () => (await invoke('read_project_file', { root, path: 'big.txt' })).length);
    return {
      files: listed.value.files.length,
      listMs: listed.ms,
      smallCount: small.length,
      smallMs: reads.ms,
      smallBytes: reads.value,
      bigBytes: big.value,
      bigMs: big.ms,
    };
  }, tree);
  const f = { ...timed, listMs: median(timed.listMs), smallMs: median(timed.smallMs), bigMs: median(timed.bigMs) };
  console.log(`page: list_project_files        ${f.files} files  ${(f.listMs / 1000).toFixed(3)} s (reply parsed)`);
  console.log(
    `page: read_project_file          ${f.smallCount} small files  ${(f.smallMs / 1000).toFixed(3)} s  ` +
      `${Math.round(f.smallCount / (f.smallMs / 1000))} files/s  ${(f.smallBytes / (f.smallMs / 1000) / 1e6).toFixed(1)} MB/s`,
  );
  console.log(
    `page: read_project_file          one ${(f.bigBytes / 1048576).toFixed(1)} MiB file  ${(f.bigMs / 1000).toFixed(3)} s  ` +
      `${(f.bigBytes / (f.bigMs / 1000) / 1e6).toFixed(1)} MB/s`,
  );
  const mib = (value) => (value === undefined ? '' : `${value.toFixed(0)} MiB`).padStart(9);
  console.log(`host resident memory                 peak     1 s after  10 s after`);
  for (const { when, peak, soon, later } of memory) {
    console.log(`  ${when.padEnd(32)} ${mib(peak)} ${mib(soon)} ${mib(later)}`);
  }
} finally {
  await app.quit();
}
