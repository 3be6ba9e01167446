// The application started under WebDriver through a wrapper that records its process
// id and, once it has ended, its exit code; and the way a user closes its window.
import { execFile } from 'node:child_process';
import { chmod, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

import { automationBinary, startApp } from './harness.js';

const run = promisify(execFile);
const closeWindowProgram = path.join(path.dirname(automationBinary), '../../tests/e2e/close-window');
const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function startRecordedApp(dir) {
  const wrapper = path.join(dir, 'app.sh');
  const pidFile = path.join(dir, 'pid');
  const exitFile = path.join(dir, 'exit');
  await writeFile(wrapper, `#!/bin/sh\n'${automationBinary}' "$@" &\necho $! > '${pidFile}'\nwait $!\necho $? > '${exitFile}'\n`);
  await chmod(wrapper, 0o755);
  const app = await startApp({ binary: wrapper });
  const pid = Number(await readFile(pidFile, 'utf8'));
  return {
    app,
    pid,
    // The exit code, or null when the process is still running after `ms`.
    async exitCode(ms = 15000) {
      for (const deadline = Date.now() + ms; ; await delay(50)) {
        const text = await readFile(exitFile, 'utf8').catch(() => '');
        if (text.endsWith('\n')) return Number(text);
        if (Date.now() >= deadline) return null;
      }
    },
    // Ends an application that closing has not ended.
    async stop() {
      if ((await this.exitCode(0)) === null) process.kill(pid, 'SIGKILL');
      await app.quit().catch(() => {});
    },
  };
}

// Finds the visible window titled exactly `title` and gives its id.
export async function windowTitled(title) {
  const { stdout } = await run('xdotool', ['search', '--sync', '--onlyvisible', '--name', `^${title}$`], { timeout: 20000 });
  return stdout.trim().split('\n').pop();
}

// Asks the main window to close, as its close button does.
export async function closeMainWindow() {
  await run(closeWindowProgram, [await windowTitled('quirewise')]);
}
