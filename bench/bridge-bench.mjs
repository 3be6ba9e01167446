// Bridge benchmark (not a test): round-trip latency of one command call, the time for
// 1 MiB and 5 MiB to reach the page as bytes through the bridge versus fetched from the
// app scheme, side by side, and the time for the same bytes to reach the host as a
// command argument (a JSON array of numbers).
// Run: dbus-run-session -- xvfb-run -a node bench/bridge-bench.mjs   (after a build)
import { automationBinary } from '../tests/e2e/harness.js';
import { openBuild } from './lib/builds.mjs';
import { loads, median } from './lib/rounds.mjs';

const sizes = [1 << 20, 5 << 20];
const roundTrips = 300;
const repeats = 7;

const { app } = await openBuild('now', automationBinary);
try {
  console.log(`load average (1, 5, 15 min) at the start: ${loads()}`);
  // The page's clock is coarse (1 ms), so calls are timed in batches.
  const batches = await app.run(async (count, batch) => {
    const perCall = [];
    for (let b = 0; b < count / batch; b += 1) {
      const start = performance.now();
      for (let i = 0; i < batch; i += 1) await window.quirewiseHost.invoke('bench_bytes', { size: '0' });
      perCall.push((performance.now() - start) / batch);
    }
    return perCall;
  }, roundTrips, 50);
  console.log(`round trip (empty byte reply), ${roundTrips} calls in batches of 50: ` +
    `median ${median(batches).toFixed(3)} ms per call`);

  console.log(`size      bridge (median of ${repeats})   app scheme fetch (median of ${repeats})   ratio`);
  for (const size of sizes) {
    const times = await app.run(async (bytes, count) => {
      const check = (array) => {
        if (array.length !== bytes) throw new Error(`got ${array.length} bytes`);
        for (const i of [0, 1, bytes - 1]) if (array[i] !== ((i * 31 + 7) & 0xff)) throw new Error(`byte ${i} wrong`);
      };
      const bridge = [];
      const scheme = [];
      for (let i = 0; i < count; i += 1) {
        let start = performance.now();
        const viaBridge = (await window.quirewiseHost.invoke('bench_bytes', { size: String(bytes) }));
        bridge.push(performance.now() - start);
        check(viaBridge);
        start = performance.now();
        const viaScheme = new Uint8Array(await (await fetch(`/bench/bytes/${bytes}`)).arrayBuffer());
        scheme.push(performance.now() - start);
        check(viaScheme);
      }
      return { bridge, scheme };
    }, size, repeats);
    const bridge = median(times.bridge);
    const scheme = median(times.scheme);
    console.log(`${(size / (1 << 20)).toFixed(0)} MiB     ${bridge.toFixed(1).padStart(8)} ms             ` +
      `${scheme.toFixed(1).padStart(8)} ms                       ${(bridge / scheme).toFixed(1)}x`);
  }

  console.log(`size      page to host as an argument (median of ${repeats})`);
  for (const size of sizes) {
    const times = await app.run(async (bytes, count) => {
      const data = new Uint8Array(bytes).map((_, i) => (i * 31 + 7) & 0xff);
      const sent = [];
      for (let i = 0; i < count; i += 1) {
        const start = performance.now();
        await window.quirewiseHost.invoke('bench_accept_bytes', { bytes: Array.from(data) });
        sent.push(performance.now() - start);
      }
      return sent;
    }, size, repeats);
    console.log(`${(size / (1 << 20)).toFixed(0)} MiB     ${median(times).toFixed(1).padStart(8)} ms`);
  }
} finally {
  await app.quit();
}
