// Closing the main window ends the process at once with 0, whatever it is doing: a
// dialog's own loop does not keep it alive, and a PDF export under way leaves no
// temporary file behind. SIGTERM, SIGINT and SIGHUP end it the same way.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { installPrintPages } from './print-pages.js';
import { closeMainWindow, startRecordedApp, windowTitled } from './recorded-app.js';

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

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
      await closeMainWindow();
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
      await closeMainWindow();
      assert.equal(await recorded.exitCode(), 0);
      assert.deepEqual(temporary(await readdir(target)), []);
    } finally {
      await recorded.stop();
    }
  });

  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    test(`${signal} during queued PDF exports ends the process with 0, removes their files and keeps earlier ones`, async () => {
      const recorded = await startRecordedApp(await mkdtemp(path.join(work, `${signal}-`)));
      const target = await mkdtemp(path.join(work, 'target-'));
      try {
        for (let i = 0; i < 12; i += 1) await writeFile(path.join(target, `out-${i}.pdf`), `earlier ${i}`);
        await recorded.app.run(installPrintPages, 'signalled', 30);
        await recorded.app.run((directory) => {
          for (let i = 0; i < 12; i += 1) {
            window.quirewiseHost.invoke('save_pdf_in_directory', { directory, fileName: `out-${i}.pdf` }).catch(() => {});
          }
          return true;
        }, target);
        const temporary = (names) => names.filter((name) => name.endsWith('.tmp'));
        for (const deadline = Date.now() + 20000; temporary(await readdir(target)).length < 12; await delay(10)) {
          assert.ok(Date.now() < deadline, 'the exports were not all queued');
        }
        process.kill(recorded.pid, signal);
        assert.equal(await recorded.exitCode(), 0);
        assert.deepEqual(temporary(await readdir(target)), []);
        // An export that finished before the signal arrived has replaced its file whole;
        // every other file is still the earlier one.
        for (let i = 0; i < 12; i += 1) {
          const text = await readFile(path.join(target, `out-${i}.pdf`), 'latin1');
          if (text !== `earlier ${i}`) assert.match(text, /^%PDF-[\s\S]*%%EOF\s*$/, `out-${i}.pdf is neither the earlier file nor a whole PDF`);
        }
      } finally {
        await recorded.stop();
      }
    });
  }
});
