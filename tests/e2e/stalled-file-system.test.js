// A project on a file system that stops answering (a network share; here a FUSE folder
// whose opens stall, or which answers nothing at all): the read waits, the window does
// not. Other commands are answered, the window still draws, and closing it ends the
// process at once with 0.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { installPrintPages } from './print-pages.js';
import { closeMainWindow, startRecordedApp } from './recorded-app.js';
import { canMountStallingFolder, mountStallingFolder, waitsOnFuse } from './stalling-folder.js';

const run = promisify(execFile);
const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Far longer than any step of the tests: an answer to a stalled read means a fault.
const STALL_SECONDS = 120;

// Starts `command` in the page and leaves it waiting; window.qwStalledCall tells its fate.
function startCall(command, args) {
  window.qwStalledCall = 'waiting';
  window.quirewiseHost.invoke(command, args).then(
    () => { window.qwStalledCall = 'answered'; },
    (error) => { window.qwStalledCall = `refused: ${error.message}`; },
  );
  return true;
}

async function visibleWindowsTitled(title) {
  const found = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).catch(() => ({ stdout: '' }));
  return found.stdout.split('\n').filter(Boolean);
}

describe('a project folder that stalls', { skip: !canMountStallingFolder && 'no /dev/fuse here' }, () => {
  let work;
  let backing;
  before(async () => {
    work = await mkdtemp(path.join(tmpdir(), 'qw-stall-'));
    backing = path.join(work, 'backing');
    await mkdir(path.join(backing, 'src'), { recursive: true });
    await writeFile(path.join(backing, 'src', 'a.c'), 'int a;\n');
    await writeFile(path.join(backing, 'stall.c'), 'int never;\n');
  });
  after(async () => {
    if (work) await rm(work, { recursive: true, force: true });
  });

  // A fresh mount and a fresh application for each test, both ended afterwards.
  async function withStallingProject(name, body, mirrored = backing) {
    const project = path.join(work, `${name}-project`);
    await mkdir(project);
    const folder = await mountStallingFolder(mirrored, project, STALL_SECONDS);
    let recorded;
    try {
      recorded = await startRecordedApp(await mkdtemp(path.join(work, `${name}-`)));
      await body({ project, folder, recorded, app: recorded.app });
    } finally {
      // Unmounted first: the kernel holds an application whose read the folder has
      // taken until the folder answers.
      await folder.unmount();
      await recorded?.stop();
    }
  }

  test('keeps answering other commands and drawing while a read hangs', async () => {
    await withStallingProject('answers', async ({ project, folder, app }) => {
      const stalled = folder.stalling('/stall.c');
      await app.run(startCall, 'read_project_file', { root: project, path: 'stall.c' });
      await stalled;
      assert.deepEqual(await app.invoke('read_project_file', { root: project, path: 'src/a.c' }), {
        ok: true,
        value: [...Buffer.from('int a;\n')],
      });
      const listing = await app.invoke('list_project_files', { root: project });
      assert.deepEqual(listing.value.files.map((file) => file.path), ['src/a.c', 'stall.c']);
      const out = path.join(work, 'out');
      assert.deepEqual(await app.invoke('save_output_file_in_directory', { directory: out, fileName: 'x.docx', bytes: [1, 2] }), {
        ok: true,
        value: path.join(out, 'x.docx'),
      });
      assert.deepEqual([...(await readFile(path.join(out, 'x.docx')))], [1, 2]);
      // A screenshot is taken by the window's own thread, from what it draws.
      await app.screenshot(path.join(work, 'drawn.png'));
      assert.ok((await readFile(path.join(work, 'drawn.png'))).length > 0);
      assert.equal(await app.run(() => window.qwStalledCall), 'waiting');
    });
  });

  test('64 reads stalled on the share leave reads, listings and saves of another folder answered', async () => {
    await withStallingProject('many', async ({ project, folder, app }) => {
      const local = path.join(work, 'local');
      await mkdir(local, { recursive: true });
      await writeFile(path.join(local, 'b.c'), 'int b;\n');
      // As the page's read-ahead keeps them in flight: far more than the pool's workers.
      const stalled = folder.stalling('/stall.c');
      await app.run((root) => {
        window.qwStalledCalls = 0;
        for (let i = 0; i < 64; i += 1) {
          window.quirewiseHost.invoke('read_project_file', { root, path: 'stall.c' }).finally(() => {
            window.qwStalledCalls += 1;
          });
        }
        return true;
      }, project);
      await stalled;
      assert.deepEqual(await app.invoke('read_project_file', { root: local, path: 'b.c' }), {
        ok: true,
        value: [...Buffer.from('int b;\n')],
      });
      const listing = await app.invoke('list_project_files', { root: local });
      assert.deepEqual(listing.value.files.map((file) => file.path), ['b.c']);
      assert.deepEqual(await app.invoke('save_output_file_in_directory', { directory: local, fileName: 'x.docx', bytes: [3] }), {
        ok: true,
        value: path.join(local, 'x.docx'),
      });
      assert.deepEqual([...(await readFile(path.join(local, 'x.docx')))], [3]);
      assert.equal(await app.run(() => window.qwStalledCalls), 0);
    });
  });

  test('closing the window ends the process at once with 0 while a read waits on a folder that answers nothing', async () => {
    await withStallingProject('frozen', async ({ project, folder, recorded, app }) => {
      folder.freeze();
      await app.run(startCall, 'read_project_file', { root: project, path: 'src/a.c' });
      for (const deadline = Date.now() + 10000; !waitsOnFuse(recorded.pid); await delay(20)) {
        assert.ok(Date.now() < deadline, 'the read never reached the file system');
      }
      assert.equal(await app.run(() => window.qwStalledCall), 'waiting');
      await closeMainWindow();
      assert.equal(await recorded.exitCode(10000), 0);
    });
  });

  test('closing the window takes it away at once while the folder holds a read, and ends with 0 once it lets go', async () => {
    await withStallingProject('held', async ({ project, folder, recorded, app }) => {
      const stalled = folder.stalling('/stall.c');
      await app.run(startCall, 'read_project_file', { root: project, path: 'stall.c' });
      await stalled;
      assert.equal((await visibleWindowsTitled('quirewise')).length, 1);
      await closeMainWindow();
      for (const deadline = Date.now() + 10000; (await visibleWindowsTitled('quirewise')).length > 0; await delay(50)) {
        assert.ok(Date.now() < deadline, 'the window stayed on screen');
      }
      // The kernel keeps a thread that waits on a FUSE request the file system has
      // taken until it is answered: the process ends when the folder lets go.
      assert.equal(await recorded.exitCode(1000), null);
      await folder.unmount();
      assert.equal(await recorded.exitCode(10000), 0);
    });
  });

  // Each stalls in a step that once ran on the main thread: the reveal's check of the
  // file, the save dialog's look at its start folder, the PDF's creation in the folder
  // beside its target (the print itself goes elsewhere first).
  const stalls = [
    ['the reveal of a saved file', (share) => ['open_output_directory', { path: path.join(share, 'lookup-stall.pdf') }]],
    ['the save dialog', (share) => ['pick_save_path', { defaultName: 'code.docx', defaultDir: path.join(share, 'lookup-stall') }]],
    ['a PDF save', (share) => ['save_pdf_in_directory', { directory: share, fileName: 'stall.pdf' }]],
  ];
  const endings = [
    ['the close button', () => closeMainWindow()],
    ['SIGTERM', (recorded) => process.kill(recorded.pid, 'SIGTERM')],
  ];
  for (const [what, call] of stalls) {
    for (const [ending, end] of endings) {
      test(`${what} stalled on the share: the page is answered and drawn meanwhile, and ${ending} takes the window away`, async () => {
        const name = `${what}-${ending}`.replace(/\W+/g, '-');
        const share = path.join(work, `${name}-backing`);
        await mkdir(path.join(share, 'lookup-stall'), { recursive: true });
        await writeFile(path.join(share, 'lookup-stall.pdf'), '%PDF-1.4\n');
        await withStallingProject(name, async ({ project, folder, recorded, app }) => {
          await app.run(installPrintPages, 'stalled', 1);
          const stalled = folder.stallingAny();
          await app.run(startCall, ...call(project));
          await stalled;
          const listing = await app.invoke('list_project_files', { root: backing });
          assert.deepEqual(listing.value.files.map((file) => file.path), ['src/a.c', 'stall.c']);
          assert.deepEqual(await app.invoke('read_project_file', { root: backing, path: 'src/a.c' }), {
            ok: true,
            value: [...Buffer.from('int a;\n')],
          });
          await app.screenshot(path.join(work, `${name}.png`));
          assert.equal(await app.run(() => window.qwStalledCall), 'waiting');
          await end(recorded);
          for (const deadline = Date.now() + 10000; (await visibleWindowsTitled('quirewise')).length > 0; await delay(50)) {
            assert.ok(Date.now() < deadline, 'the window stayed on screen');
          }
          // The kernel holds the thread the share has taken a request from until it
          // answers; unmounted, the process ends.
          await folder.unmount();
          assert.equal(await recorded.exitCode(10000), 0);
        }, share);
      });
    }
  }
});
