// What the application leaves of the user's own places: a PDF export and a chosen folder
// add nothing to the desktop's recently used files (recently-used.xbel, which GTK's
// print-to-file and file chooser write by default, and which stays as GTK's stock
// settings have it here), and the folder picker opens in a folder, where a typed path
// is taken, not in the Recent view.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmod, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { automationBinary, startApp } from './harness.js';
import { installPrintPages } from './print-pages.js';

const run = promisify(execFile);

// One entry another program recorded a moment ago (GTK drops entries older than 30 days
// whenever it writes the list).
function recentFiles(now) {
  const stamp = now.toISOString().replace(/\.\d+Z$/, 'Z');
  return `<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks" xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href="file:///etc/hostname" added="${stamp}" modified="${stamp}" visited="${stamp}">
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="text/plain"/><bookmark:applications><bookmark:application name="other" exec="other %u" modified="${stamp}" count="1"/></bookmark:applications></metadata></info>
  </bookmark>
</xbel>
`;
}

// Waits for the dialog titled `title`, then types `text` into it after `keys`.
async function typeIntoDialog(title, keys, text) {
  const { stdout } = await run('xdotool', ['search', '--sync', '--onlyvisible', '--name', `^${title}$`], { timeout: 20000 });
  const window = stdout.trim().split('\n').pop();
  await new Promise((resolve) => setTimeout(resolve, 500)); // the chooser loads its folder
  await run('xdotool', ['windowfocus', '--sync', window, 'key', '--clearmodifiers', '--delay', '50', ...keys]);
  await run('xdotool', ['type', '--delay', '30', text]);
  await new Promise((resolve) => setTimeout(resolve, 300)); // the location box completes
  await run('xdotool', ['key', '--clearmodifiers', 'Return']);
}

describe("the user's own places", () => {
  let app;
  let work;
  let recent;
  let seeded;
  before(async () => {
    work = await mkdtemp(path.join(tmpdir(), 'qw-user-places-'));
    const data = path.join(work, 'data');
    await mkdir(data);
    recent = path.join(data, 'recently-used.xbel');
    seeded = recentFiles(new Date());
    await writeFile(recent, seeded);
    await mkdir(path.join(work, 'project'));
    const wrapper = path.join(work, 'app.sh');
    await writeFile(wrapper, `#!/bin/sh\nXDG_DATA_HOME='${data}' exec '${automationBinary}' "$@"\n`);
    await chmod(wrapper, 0o755);
    app = await startApp({ binary: wrapper });
  });
  after(async () => {
    await app?.quit();
    if (work) await rm(work, { recursive: true, force: true });
  });

  test('a PDF export and a folder chosen by a typed path leave the recently used files as they were', async () => {
    await app.run(installPrintPages, 'recent', 2);
    const out = path.join(work, 'out');
    assert.deepEqual(await app.invoke('save_pdf_in_directory', { directory: out, fileName: 'code.pdf' }), {
      ok: true,
      value: path.join(out, 'code.pdf'),
    });
    const project = path.join(work, 'project');
    const [picked] = await Promise.all([
      app.invoke('pick_project_directory', {}),
      typeIntoDialog('选择源码目录', ['ctrl+l'], `${project}/`),
    ]);
    assert.deepEqual(picked, { ok: true, value: project });
    // GTK records a printed file once the print has ended, a moment after the answer.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.equal(await readFile(recent, 'utf8'), seeded);
  });
});
