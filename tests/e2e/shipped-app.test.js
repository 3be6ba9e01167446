// The shipped binary itself (no automation): it opens its window at the configured size
// and ends with exit code 0 once the window is closed.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
const build = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../build');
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
