// What the X server shows of the application's window: the pixels a user sees, which
// can lag behind the page's DOM when the view does not repaint.
//
//   const recording = await recordRegion(await windowId(), rect);
//   ... act ...
//   await recording.settled();             // until the picture has stopped changing
//   const next = recording.nextPicture();  // resolves when it changes again
//   const frames = await recording.stop(); // Buffers of RGB pixels, one per change
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const build = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../build');
const watchRegion = path.join(build, 'tests/e2e/watch-region');

/** The X id of the application's window (the harness starts one at a time). */
export async function windowId() {
  const { stdout } = await run('xdotool', ['search', '--sync', '--onlyvisible', '--name', '^quirewise$'], {
    timeout: 20000,
  });
  return stdout.trim().split('\n')[0];
}

// The pixels of a binary PPM, without its header.
function ppmPixels(file) {
  const bytes = readFileSync(file);
  let newlines = 0;
  let at = 0;
  while (newlines < 3) if (bytes[at++] === 0x0a) newlines += 1;
  return bytes.subarray(at);
}

/**
 * Records a rectangle of the window ({ x, y, width, height } in the window's pixels)
 * each time it changes, from now until stop().
 */
export async function recordRegion(window, { x, y, width, height }) {
  const dir = mkdtempSync(path.join(tmpdir(), 'qw-screen-'));
  const watcher = spawn(watchRegion, [window, x, y, width, height, dir].map(String), {
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let errors = '';
  watcher.stderr.on('data', (chunk) => {
    errors += chunk;
  });
  let lastChange = 0;
  const exited = new Promise((resolve) => watcher.once('exit', resolve));
  const started = new Promise((resolve, reject) => {
    watcher.once('error', reject);
    watcher.stdout.once('data', resolve);
    exited.then(() => reject(new Error(`watch-region stopped: ${errors}`)));
  });
  watcher.stdout.on('data', () => {
    lastChange = Date.now();
  });
  await started;

  return {
    /** Waits until the picture has not changed for `quietMs` (at most `timeoutMs`). */
    async settled({ quietMs = 500, timeoutMs = 10000 } = {}) {
      const deadline = Date.now() + timeoutMs;
      for (let quiet = Date.now() - lastChange; quiet < quietMs; quiet = Date.now() - lastChange) {
        if (Date.now() > deadline) throw new Error(`the window kept changing for ${timeoutMs} ms`);
        await delay(quietMs - quiet);
      }
    },
    /** Resolves at the next change of the picture after this call (at most `timeoutMs`). */
    nextPicture({ timeoutMs = 10000 } = {}) {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('the window was not repainted')), timeoutMs);
        watcher.stdout.once('data', () => {
          clearTimeout(timer);
          resolve();
        });
      });
    },
    /** Ends the recording and gives every picture recorded, oldest first. */
    async stop() {
      watcher.stdin.end();
      const code = await exited;
      try {
        if (code !== 0) throw new Error(`watch-region exited with ${code}: ${errors}`);
        return readdirSync(dir)
          .sort()
          .map((file) => ppmPixels(path.join(dir, file)));
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    },
  };
}
