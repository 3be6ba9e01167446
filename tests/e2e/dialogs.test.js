// The dialog and file-manager commands as the page calls them: the real application,
// its GTK dialogs answered through xdotool, and a stand-in default handler on PATH (the
// test bus has no file manager on it).
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmod, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.js';

const run = promisify(execFile);

// Waits for the dialog titled `title` to be on screen and sends it `keys`.
async function answerDialog(title, keys) {
  const { stdout } = await run('xdotool', ['search', '--sync', '--onlyvisible', '--name', `^${title}$`], {
    timeout: 20000,
  });
  const window = stdout.trim().split('\n').pop();
  await new Promise((resolve) => setTimeout(resolve, 500)); // the chooser loads its folder
  await run('xdotool', ['windowfocus', '--sync', window, 'key', '--clearmodifiers', '--delay', '50', ...keys]);
}

describe('dialogs and the file manager', () => {
  let app;
  let root;
  const savedPath = process.env.PATH;
  before(async () => {
    root = await mkdtemp(path.join(tmpdir(), 'qw-dialogs-e2e-'));
    await mkdir(path.join(root, 'bin'));
    await mkdir(path.join(root, '源码 项目'));
    await writeFile(path.join(root, '源码 项目', 'code.docx'), 'document');
    const handler = path.join(root, 'bin', 'xdg-open');
    await writeFile(handler, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${root}/handler-record'\n`);
    await chmod(handler, 0o755);
    process.env.PATH = `${path.join(root, 'bin')}:${savedPath}`;
    app = await startApp();
  });
  after(async () => {
    await app?.quit();
    process.env.PATH = savedPath;
    await rm(root, { recursive: true, force: true });
  });

  test('the folder picker answers null when cancelled', async () => {
    const [outcome] = await Promise.all([
      app.invoke('pick_project_directory', {}),
      answerDialog('选择源码目录', ['Escape']),
    ]);
    assert.deepEqual(outcome, { ok: true, value: null });
  });

  test('the save dialog answers the accepted path, in the start folder given', async () => {
    const folder = path.join(root, '源码 项目');
    const [outcome] = await Promise.all([
      app.invoke('pick_save_path', { defaultName: '软件V1.0程序鉴别材料.docx', defaultDir: folder }),
      answerDialog('保存 Word 文档', ['Return']),
    ]);
    assert.deepEqual(outcome, { ok: true, value: path.join(folder, '软件V1.0程序鉴别材料.docx') });
  });

  test('the save dialog needs its proposed name', async () => {
    const outcome = await app.invoke('pick_save_path', { defaultDir: root });
    assert.deepEqual(outcome.message,
      'invalid args `defaultName` for command `pick_save_path`: command pick_save_path missing required key defaultName');
  });

  test('a saved file is revealed, a missing one refused', async () => {
    const folder = path.join(root, '源码 项目');
    assert.deepEqual(await app.invoke('open_output_directory', { path: path.join(folder, 'code.docx') }),
      { ok: true, value: null });
    assert.equal(await readFile(path.join(root, 'handler-record'), 'utf8'), `${folder}\n`);

    const missing = path.join(folder, 'missing.docx');
    const refused = await app.invoke('open_output_directory', { path: missing });
    assert.equal(refused.message, `File does not exist: ${missing}`);
    assert.equal(await readFile(path.join(root, 'handler-record'), 'utf8'), `${folder}\n`);
  });
});
