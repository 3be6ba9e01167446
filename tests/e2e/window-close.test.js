// Closing the main window ends the process at once with 0, whatever it is doing: a
// dialog's own loop does not keep it alive, and a PDF export under way leaves no
// temporary file behind.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmod, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { automationBinary, startApp } from './harness.js';
import { installPrintPages } from './print-pages.js';

const run = promisify(execFile);
const closeWindow = path.join(path.dirname(automationBinary), '../../tests/e2e/close-window');
const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The application started under WebDriver through a wrapper that records its process
// id and, once it has ended, its exit code.
async function startRecordedApp(dir) {
  const wrapper = path.join(dir, 'app.sh');
  const pidFile = path.join(dir, 'pid');
  const exitFile = path.join(dir, 'exit');
  await writeFile(wrapper, `#!/bin/sh\n'${automationBinary}' "$@" &\necho $! > '${pidFile}'\nwait $!\necho $? > '${exitFile}'\n`);
  await chmod(wrapper, 0o755);
  const app = await startApp({ binary: wrapper });
  const pid = Number(await readFile(pidFile, 'utf8'));
  return {
    app,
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
async function windowTitled(title) {
  const { stdout } = await run('xdotool', ['search', '--sync', '--onlyvisible', '--name', `^${title}$`], { timeout: 20000 });
  return stdout.trim().split('\n').pop();
}

describe('closing the window', () => {
  let work;
  before(async () => {
    work = await mkdtemp(path.join(tmpdir(), 'qw-close-'));
  });
  after(async () => {
    await rm(work, { recursive: true, force: true });
  });

  test('ends the process with 0 while a dialog is open', async () => {
    const recorded = await startRecordedApp(await mkdtemp(path.join(work, 'dialog-')));
    try {
      await recorded.app.run(() => {
        window.quirewiseHost.invoke('pick_project_directory', {});
        return true;
      });
      await windowTitled('选择源码目录');
      await run(closeWindow, [await windowTitled('quirewise')]);
      assert.equal(await recorded.exitCode(), 0);
    } finally {
      await recorded.stop();
    }
  });

  test('ends the process with 0 during PDF exports and removes their files', async () => {
    const recorded = await startRecordedApp(await mkdtemp(path.join(work, 'export-')));
    const target = await mkdtemp(path.join(work, 'target-'));
    try {
      await recorded.app.run(installPrintPages, 'abandoned', 30);
      await recorded.app.run((directory) => {
        for (let i = 0; i < 6; i += 1) {
          window.quirewiseHost.invoke('save_pdf_in_directory', { directory, fileName: `out-${i}.pdf` }).catch(() => {});
        }
        return true;
      }, target);
      const temporary = (names) => names.filter((name) => name.endsWith('.tmp'));
      for (const deadline = Date.now() + 20000; temporary(await readdir(target)).length === 0; await delay(10)) {
        assert.ok(Date.now() < deadline, 'no export under way');
      }
      await run(closeWindow, [await windowTitled('quirewise')]);
      assert.equal(await recorded.exitCode(), 0);
      assert.deepEqual(temporary(await readdir(target)), []);
    } finally {
      await recorded.stop();
    }
  });
});
