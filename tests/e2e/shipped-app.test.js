// The shipped binary itself (no automation): it opens its window at the configured size
// and ends with exit code 0 once the window is closed.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { mkdtemp, readdir, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = path.join(repository, 'build');
const binary = path.join(build, 'src/main/quirewise');
const closeWindow = path.join(build, 'tests/e2e/close-window');

test('the shipped window opens at 740 by 640 and closing it exits with 0', async () => {
  const app = spawn(binary, [], { stdio: 'ignore' });
  const exited = new Promise((resolve) => app.once('exit', (code, signal) => resolve({ code, signal })));
  try {
    const { stdout: found } = await run('xdotool', ['search', '--sync', '--onlyvisible', '--pid', String(app.pid), '--name', '^quirewise$'], {
      timeout: 20000,
    });
    const window = found.trim().split('\n')[0];
    const { stdout: geometry } = await run('xdotool', ['getwindowgeometry', window]);
    assert.match(geometry, /Geometry: 740x640/);
    await run(closeWindow, [window]);
    assert.deepEqual(await exited, { code: 0, signal: null });
  } finally {
    if (app.exitCode === null) app.kill();
  }
});

test('the request filter leaves nothing in the temporary directory, and without one the app does not start', async () => {
  const temporary = await mkdtemp(path.join(os.tmpdir(), 'quirewise-tmpdir-'));
  const app = spawn(binary, [], { stdio: 'ignore', env: { ...process.env, TMPDIR: temporary } });
  const exited = new Promise((resolve) => app.once('exit', (code, signal) => resolve({ code, signal })));
  try {
    const { stdout: found } = await run('xdotool', ['search', '--sync', '--onlyvisible', '--pid', String(app.pid), '--name', '^quirewise$'], {
      timeout: 20000,
    });
    // The filter's store is made before the window shows and goes once the filter is in memory.
    const deadline = Date.now() + 20000;
    while ((await readdir(temporary)).length > 0 && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
    assert.deepEqual(await readdir(temporary), []);
    await run(closeWindow, [found.trim().split('\n')[0]]);
    assert.deepEqual(await exited, { code: 0, signal: null });
  } finally {
    if (app.exitCode === null) app.kill();
    await rm(temporary, { recursive: true, force: true });
  }

  const failed = await run(binary, [], { env: { ...process.env, TMPDIR: path.join(temporary, 'missing') }, timeout: 20000 }).then(
    () => ({ code: 0 }),
    (error) => ({ code: error.code, stderr: error.stderr }),
  );
  assert.equal(failed.code, 101);
  assert.match(failed.stderr, /^Failed to setup app: the request filter could not be compiled: .*No such file or directory\n$/m);
});

test('scripts/start.sh without a display builds, then says that the window needs a graphical session', async () => {
  const environment = { ...process.env };
  delete environment.DISPLAY;
  delete environment.WAYLAND_DISPLAY;
  const ended = await run('bash', [path.join(repository, 'scripts/start.sh')], {
    env: environment,
    timeout: 600000,
    maxBuffer: 64 << 20,
  }).then(
    () => ({ code: 0 }),
    (error) => ({ code: error.code, stderr: error.stderr }),
  );
  assert.equal(ended.code, 1);
  assert.match(ended.stderr, /^quirewise is built \(build\/src\/main\/quirewise\), but its window needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set\./m);
  assert.doesNotMatch(ended.stderr, /cannot open display/);
});
