// A run reads only the folder its listing reached, and only as much as its bounds let
// through, whatever happens to the folder once it is listed: another user who may write
// its parent puts a link to a root-only folder in its place, or its files grow.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.js';
import { helperBinary, startOtherUser } from './other-user.js';
import { runInWindow } from './window-form.js';

const swapperBinary = helperBinary('project-swapper');

// Runs the window's Word road on `project` while the swapper does `args` to it: what
// the window said and what the swapper did, or null where it cannot run as another user.
async function runWhileSwapping(app, project, args) {
  const swapper = await startOtherUser(swapperBinary, [args[0], project, ...args.slice(1)]);
  if (!swapper) return null;
  try {
    const outcome = await app.run(runInWindow, { directory: project });
    return { outcome, deeds: await swapper.stop() };
  } catch (failure) {
    await swapper.stop();
    throw failure;
  }
}

const documentText = (file) => execFileSync('unzip', ['-p', file, 'word/document.xml'], { encoding: 'utf8', maxBuffer: 256 << 20 });

describe('a run and the folder it listed', () => {
  let app;
  let work;
  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), 'qw-listed-folder-'));
    // The parent is open to the other user, as a shared folder is.
    chmodSync(work, 0o777);
    app = await startApp();
    await app.waitFor(() => document.querySelector('button.primary'));
  });
  after(async () => {
    await app?.quit();
    // rm -r by descriptor: the tree holds paths longer than PATH_MAX.
    if (work) execFileSync('rm', ['-rf', work]);
  });

  // A project of a.c, b.c, 32 files of 1 KiB that may grow, and a build/ folder the run
  // ignores: the listing closes the project folder when it goes into build/, with the
  // project's own sizes taken, and is still at work when the swapper acts.
  function makeProject(name) {
    const project = path.join(work, name);
    mkdirSync(path.join(project, 'build'), { recursive: true });
    writeFileSync(path.join(project, 'a.c'), 'int unchanged_a;\n');
    writeFileSync(path.join(project, 'b.c'), 'int unchanged_b;\n');
    for (let index = 0; index < 32; index += 1) {
      const file = path.join(project, `grows-${String(index).padStart(2, '0')}.c`);
      writeFileSync(file, `int grows_${index};\n`.padEnd(1024, ' ') + '\n', { mode: 0o666 });
      chmodSync(file, 0o666);
    }
    for (let index = 0; index < 3000; index += 1) writeFileSync(path.join(project, 'build', `f${index}.c`), 'int built;\n');
    return project;
  }

  test('a folder swapped for a link once listed stops the run, and nothing of the other folder is read', async () => {
    const project = makeProject('swapped');
    const vault = path.join(work, 'vault');
    mkdirSync(vault, { mode: 0o700 });
    writeFileSync(path.join(vault, 'a.c'), 'int secret_key = 0x5EC12E7;\n', { mode: 0o600 });
    const run = await runWhileSwapping(app, project, ['swap', vault]);
    if (!run) {
      test.skip('the swapper cannot run as another user here');
      return;
    }
    const { outcome, deeds } = run;
    assert.deepEqual(deeds, ['swapped']);
    assert.deepEqual(outcome.final[0], ['error', `The project folder was moved or replaced during the run: ${project}`]);
    for (const folder of [vault, `${project}.moved`]) assert.equal(existsSync(path.join(folder, 'code.docx')), false, folder);
    assert.equal(readFileSync(path.join(vault, 'a.c'), 'utf8'), 'int secret_key = 0x5EC12E7;\n');
  });

  const growths = [
    // Past the run's 5 MiB bound: each grown file is skipped as too large, unread.
    { size: 50 << 20, lines: ['int unchanged_a;', 'int unchanged_b;'], absent: ['int grows_0;'], summary: '选中 2 行' },
    // Within the bound but past what its call may carry: read again alone, whole.
    // (the last file's last line ends the listing's tail).
    { size: 64 << 10, lines: ['int unchanged_a;', 'int unchanged_b;', 'int grows_0;', 'int grown_1;'], absent: [], summary: '选中 3000 行', lastLine: true },
  ];
  for (const { size, lines, absent, summary, lastLine = false } of growths) {
    test(`files that grow to ${size} bytes once listed cost no other file its lines`, async () => {
      const project = makeProject(`grows-${size}`);
      const run = await runWhileSwapping(app, project, ['grow', String(size)]);
      if (!run) {
        test.skip('the swapper cannot run as another user here');
        return;
      }
      const { outcome, deeds } = run;
      assert.deepEqual(deeds, ['grew 32']);
      const saved = path.join(project, 'code.docx');
      assert.deepEqual(outcome.final[0], ['success', `已保存：${saved}`]);
      assert.ok(outcome.seen.some((line) => line.startsWith(`desktop-summary|${summary}`)), outcome.seen.join('\n'));
      const text = documentText(saved);
      const last = readFileSync(path.join(project, 'grows-31.c'), 'utf8').trimEnd().split('\n').at(-1);
      for (const line of lastLine ? [...lines, last] : lines) assert.ok(text.includes(line), line);
      for (const line of absent) assert.ok(!text.includes(line), line);
    });
  }

  test('a listing too large to answer is refused with a clear error, and the window goes on', async () => {
    // 3 MB of names, 1.1 GB of listing: 7,200 empty files under 200 nested folders, each
    // name 255 control characters, which JSON writes six bytes each.
    const project = path.join(work, 'hostile');
    mkdirSync(project);
    const name = Array.from({ length: 255 }, (_, index) => String.fromCharCode(1 + (index % 31))).join('');
    const started = process.cwd();
    try {
      process.chdir(project);
      for (let level = 0; level < 200; level += 1) {
        for (let file = 0; file < 36; file += 1) writeFileSync(`${name.slice(0, 250)}${file}`, '');
        mkdirSync(name);
        process.chdir(name);
      }
    } finally {
      process.chdir(started);
    }
    const outcome = await app.run(runInWindow, { directory: project });
    assert.deepEqual(outcome.final[0], [
      'error',
      'The project listing is too large to answer (more than 268435456 bytes of paths and names)',
    ]);
    const plain = path.join(work, 'plain');
    mkdirSync(plain);
    writeFileSync(path.join(plain, 'a.c'), 'int a;\n');
    const again = await app.run(runInWindow, { directory: plain });
    assert.deepEqual(again.final[0], ['success', `已保存：${path.join(plain, 'code.docx')}`]);
  });
});
