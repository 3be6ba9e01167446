// The file commands answered by the real host, called from the page as the front end
// calls them.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { closeSync, constants, lstatSync, mkdirSync, openSync, statSync, writeFileSync } from 'node:fs';
import { mkdtemp, mkdir, open, readFile, readdir, rm, symlink, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.js';

// The listed root's device and inode, as the listing names the folder that the run's
// reads hold to.
const identityOf = (folder) => {
  const info = statSync(folder, { bigint: true });
  return `${info.dev}:${info.ino}`;
};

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
    // rm -r by descriptor: the tree holds a path longer than PATH_MAX.
    if (tree) execFileSync('rm', ['-rf', tree]);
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
        rootIdentity: identityOf(path.join(tree, 'proj')),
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

  test('read_project_files answers every file as read_project_file answers it alone', async () => {
    const root = path.join(tree, 'batch');
    await mkdir(path.join(root, 'src'), { recursive: true });
    await writeFile(path.join(root, 'src', 'a.c'), 'int a;\n');
    await writeFile(path.join(root, 'bytes.bin'), Buffer.from([0, 0xff, 0x80, 0x41]));
    await writeFile(path.join(root, 'empty.txt'), '');
    await writeFile(Buffer.from(`${root}/x\xff.c`, 'latin1'), 'raw name\n');
    await symlink('../outside.txt', path.join(root, 'out-link'));
    const huge = await open(path.join(root, 'huge.bin'), 'w');
    await huge.truncate(2 ** 30);
    await huge.close();
    const files = [
      { path: 'src/a.c' },
      { path: 'bytes.bin' },
      { path: 'empty.txt' },
      { path: 'x\uFFFD.c', rawPath: Buffer.from('x\xff.c', 'latin1').toString('base64') },
      { path: 'out-link' },
      { path: '../outside.txt' },
      { path: 'src/missing.c' },
      { path: 'src' },
      { path: 'huge.bin' },
      { path: 'a\u0000b' },
      { path: 'src/a.c', rawPath: 'not base64!' },
      { path: 'src/a.c' },
    ];
    // In the page: each reading as the shim hands it on, a failure as its message.
    const compare = async (rootDir, asked) => {
      const { invoke } = window.quirewiseHost;
      const form = (value) => (value instanceof Uint8Array ? { bytes: [...value] } : { text: value });
      const alone = [];
      for (const file of asked) {
        alone.push(await invoke('read_project_file', { root: rootDir, ...file }).then(form, (failure) => ({ error: failure.message })));
      }
      const batch = (await invoke('read_project_files', { root: rootDir, files: asked })).map((entry) =>
        typeof entry?.error === 'string' ? { error: entry.error } : form(entry),
      );
      return { alone, batch };
    };
    for (const rootDir of [root, path.join(tree, 'nowhere')]) {
      const { alone, batch } = await app.run(compare, rootDir, files);
      assert.deepEqual(batch, alone, rootDir);
      assert.equal(new Set(alone.map((entry) => JSON.stringify(entry))).size >= (rootDir === root ? 9 : 3), true);
    }
    const { alone } = await app.run(compare, root, files);
    assert.deepEqual(alone.slice(0, 5), [
      { text: 'int a;\n' },
      { bytes: [0, 0xff, 0x80, 0x41] },
      { text: '' },
      { text: 'raw name\n' },
      { error: 'Path is outside the project root: out-link' },
    ]);
    await rm(root, { recursive: true });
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

  test('a FIFO outside the root is refused without being opened', async () => {
    const root = path.join(tree, 'proj');
    const fifo = path.join(tree, 'outside.fifo');
    execFileSync('mkfifo', [fifo]);
    await symlink('../outside.fifo', path.join(root, 'fifo-link'));
    // A writer blocked on the FIFO goes on (and then meets a broken pipe) as soon as
    // anyone opens it for reading.
    const writer = spawn('sh', ['-c', 'echo x > "$1"', 'sh', fifo], { stdio: 'ignore' });
    await delay(200);
    for (const outside of ['fifo-link', '../outside.fifo']) {
      assert.deepEqual(await app.invoke('read_project_file', { root, path: outside }), {
        ok: false,
        message: `Path is outside the project root: ${outside}`,
        name: 'Error',
      });
    }
    await delay(300);
    const stillBlocked = writer.exitCode === null && writer.signalCode === null;
    const reader = openSync(fifo, constants.O_RDONLY | constants.O_NONBLOCK);
    if (writer.exitCode === null && writer.signalCode === null) await new Promise((resolve) => writer.once('exit', resolve));
    closeSync(reader);
    assert.ok(stillBlocked, 'the FIFO outside the root was opened');
  });

  test('a file below a path longer than PATH_MAX is listed and read back', async () => {
    const root = path.join(tree, 'deep');
    await mkdir(root);
    // 30 levels of 200 bytes, made one level at a time, as no single call takes the path.
    const level = 'd'.repeat(200);
    const previous = process.cwd();
    process.chdir(root);
    try {
      for (let i = 0; i < 30; i += 1) {
        mkdirSync(level);
        process.chdir(level);
      }
      writeFileSync('leaf.c', 'far down\n');
    } finally {
      process.chdir(previous);
    }
    const relative = `${Array(30).fill(level).join('/')}/leaf.c`;
    assert.deepEqual(await app.invoke('list_project_files', { root }), {
      ok: true,
      value: { files: [{ path: relative, name: 'leaf.c', extension: '.c', size: 9 }], errors: [], rootIdentity: identityOf(root) },
    });
    assert.deepEqual(await app.invoke('read_project_file', { root, path: relative }), {
      ok: true,
      value: [...Buffer.from('far down\n')],
    });
  });

  test('an output target that is not a regular file is refused and left as it is', async () => {
    const directory = path.join(tree, 'special');
    await mkdir(directory);
    execFileSync('mkfifo', [path.join(directory, 'pipe.docx')]);
    const refusals = [['save_output_file_in_directory', { directory, fileName: 'pipe.docx', bytes: [1] }, 'pipe.docx']];
    // A device node of its own, of /dev/null's kind, where this machine lets one be made.
    let device = true;
    try {
      execFileSync('mknod', [path.join(directory, 'null.docx'), 'c', '1', '3'], { stdio: 'ignore' });
      refusals.push(['save_output_file', { path: path.join(directory, 'null.docx'), bytes: [1] }, 'null.docx']);
    } catch {
      device = false;
    }
    for (const [command, args, name] of refusals) {
      assert.deepEqual(await app.invoke(command, args), {
        ok: false,
        message: `Not a regular file: ${path.join(directory, name)}`,
        name: 'Error',
      });
    }
    assert.deepEqual((await readdir(directory)).sort(), device ? ['null.docx', 'pipe.docx'] : ['pipe.docx']);
    assert.ok(lstatSync(path.join(directory, 'pipe.docx')).isFIFO());
    if (device) assert.ok(lstatSync(path.join(directory, 'null.docx')).isCharacterDevice());
  });
});
