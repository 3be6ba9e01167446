// PDF exports asked for while another prints (the page's own button never does this,
// but any script of the page can): they print one after another, each answers with its
// file, and the window carries on afterwards.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.js';
import { installPrintPages, removePrintPages } from './print-pages.js';
import { runInWindow } from './window-form.js';

const pdfPages = (file) => Number(/^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [file], { encoding: 'utf8' }))[1]);
const pdfText = (file) => execFileSync('pdftotext', [file, '-'], { encoding: 'utf8' });

describe('PDF exports at once', () => {
  let app;
  let work;
  before(async () => {
    work = realpathSync(mkdtempSync(path.join(tmpdir(), 'qw-print-queue-')));
    app = await startApp();
    await app.waitFor(() => document.querySelector('button.primary'));
  });
  after(async () => {
    await app?.quit();
    rmSync(work, { recursive: true, force: true });
  });

  test('print one after another, each answered with its own file', async () => {
    await app.run(installPrintPages, 'queued', 12);
    // Two calls share a name: the file that stands there is whole.
    const names = Array.from({ length: 20 }, (_, i) => (i >= 18 ? 'shared.pdf' : `export-${i}.pdf`));
    const answers = await app.run(async (directory, files) => {
      const calls = files.map((fileName) =>
        window.quirewiseHost.invoke('save_pdf_in_directory', { directory, fileName }).then(
          (value) => ['answered', value],
          (error) => ['refused', error.message],
        ));
      return Promise.all(calls);
    }, work, names);
    assert.deepEqual(answers, names.map((name) => ['answered', path.join(work, name)]));
    assert.deepEqual(readdirSync(work).sort(), [...new Set(names)].sort());
    for (const name of new Set(names)) {
      assert.equal(pdfPages(path.join(work, name)), 12, name);
      assert.match(pdfText(path.join(work, name)), /queued page 12/, name);
    }
  });

  test('the window still works afterwards', async () => {
    await app.run(removePrintPages);
    const project = path.join(work, 'project');
    mkdirSync(project);
    writeFileSync(path.join(project, 'main.c'), 'int main(void) { return 0; }\n');
    const outcome = await app.run(runInWindow, { directory: project, format: 'pdf' });
    assert.deepEqual(outcome.final, [
      ['success', `已保存：${path.join(project, 'code.pdf')}`],
      ['desktop-open-file', '打开文件所在目录'],
    ]);
    assert.match(pdfText(path.join(project, 'code.pdf')), /int main/);
  });
});
