// The listing and reading commands as the page sees them: through the bridge, with
// the reply parsed. Usage: xvfb-run -a node bench/host-files/page-read.mjs TREE
import { startApp } from '../../tests/e2e/harness.js';

const tree = process.argv[2];
const app = await startApp({ scriptTimeoutMs: 600000 });
try {
  const figures = await app.run(async (root) => {
    const invoke = window.quirewiseHost.invoke;
    const best = async (runs, fn) => {
      let fastest = Infinity;
      let value;
      for (let i = 0; i < runs; i += 1) {
        const start = performance.now();
        value = await fn();
        fastest = Math.min(fastest, performance.now() - start);
      }
      return { ms: fastest, value };
    };
    const listed = await best(3, () => invoke('list_project_files', { root }));
    const small = listed.value.files.filter((f) => f.path !== 'big.txt').slice(0, 5000);
    const reads = await best(3, async () => {
      let bytes = 0;
      for (const file of small) bytes += (await invoke('read_project_file', { root, path: file.path })).length;
      return bytes;
    });
    const big = await best(3, async () => (await invoke('read_project_file', { root, path: 'big.txt' })).length);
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
  const f = figures;
  console.log(`page: list_project_files        ${f.files} files  ${(f.listMs / 1000).toFixed(3)} s (reply parsed)`);
  console.log(
    `page: read_project_file          ${f.smallCount} small files  ${(f.smallMs / 1000).toFixed(3)} s  ` +
      `${Math.round(f.smallCount / (f.smallMs / 1000))} files/s  ${(f.smallBytes / (f.smallMs / 1000) / 1e6).toFixed(1)} MB/s`,
  );
  console.log(
    `page: read_project_file          one ${(f.bigBytes / 1048576).toFixed(1)} MiB file  ${(f.bigMs / 1000).toFixed(3)} s  ` +
      `${(f.bigBytes / (f.bigMs / 1000) / 1e6).toFixed(1)} MB/s`,
  );
} finally {
  await app.quit();
}
