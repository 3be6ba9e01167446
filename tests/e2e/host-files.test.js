// The file commands answered by the real host, called from the page as the front end
// calls them.
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, open, readFile, rm, symlink, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.js';

describe('file commands', () => {
  let app;
  let tree;
  before(async () => {
    tree = await mkdtemp(path.join(os.tmpdir(), 'quirewise-e2e-'));
    const project = path.join(tree, 'proj');
    await mkdir(path.join(project, 'src'), { recursive: true });
    await writeFile(path.join(project, 'src', 'Main.RS'), 'fn main() {}\n');
    await writeFile(path.join(project, '中文\\名.txt'), '你好');
    await symlink('../outside.txt', path.join(project, 'out-link'));
    await writeFile(path.join(tree, 'outside.txt'), 'secret');
    app = await startApp();
  });
  after(async () => {
    await app?.quit();
    if (tree) await rm(tree, { recursive: true, force: true });
  });

  test('list_project_files replies the listing', async () => {
    const reply = await app.invoke('list_project_files', { root: path.join(tree, 'proj') + '/' });
    assert.deepEqual(reply, {
      ok: true,
      value: {
        files: [
          { path: 'src/Main.RS', name: 'Main.RS', extension: '.rs', size: 13 },
          { path: '中文\\名.txt', name: '中文\\名.txt', extension: '.txt', size: 6 },
        ],
        errors: [{ path: 'out-link', message: 'Symbolic link skipped', kind: 'symlink' }],
      },
    });
  });

  test('read_project_file reads inside the root and refuses outside it', async () => {
    const root = path.join(tree, 'proj');
    assert.deepEqual(await app.invoke('read_project_file', { root, path: '中文\\名.txt' }), {
      ok: true,
      value: [...Buffer.from('你好')],
    });
    for (const outside of ['out-link', '../outside.txt']) {
      assert.deepEqual(await app.invoke('read_project_file', { root, path: outside }), {
        ok: false,
        message: `Path is outside the project root: ${outside}`,
        name: 'Error',
      });
    }
  });

  test('a file larger than a reply can carry is refused with a clear text, unread', async () => {
    const root = path.join(tree, 'proj');
    // Sparse: a gibibyte that takes no room on disk.
    const huge = await open(path.join(root, 'huge.bin'), 'w');
    await huge.truncate(2 ** 30);
    await huge.close();
    try {
      assert.deepEqual(await app.invoke('read_project_file', { root, path: 'huge.bin' }), {
        ok: false,
        message: 'File is too large to read: huge.bin (1073741824 bytes, more than the 536870912 that can be read)',
        name: 'Error',
      });
    } finally {
      await rm(path.join(root, 'huge.bin'));
    }
  });

  test('save_output_file_in_directory creates the folder and replies the joined path', async () => {
    const directory = path.join(tree, 'out', 'docs');
    const bytes = [80, 75, 3, 4, 0, 255];
    assert.deepEqual(await app.invoke('save_output_file_in_directory', { directory, fileName: 'a 程序鉴别材料.docx', bytes }), {
      ok: true,
      value: `${directory}/a 程序鉴别材料.docx`,
    });
    assert.deepEqual([...(await readFile(path.join(directory, 'a 程序鉴别材料.docx')))], bytes);
    assert.deepEqual(await app.invoke('save_output_file_in_directory', { directory, fileName: '../x.docx', bytes }), {
      ok: false,
      message: 'Invalid file name: ../x.docx',
      name: 'Error',
    });
  });

  test('save_output_file writes the path it is given', async () => {
    const target = path.join(tree, 'picked', 'chosen.docx');
    assert.deepEqual(await app.invoke('save_output_file', { path: target, bytes: [1, 2, 3] }), { ok: true, value: null });
    assert.deepEqual([...(await readFile(target))], [1, 2, 3]);
  });
});
