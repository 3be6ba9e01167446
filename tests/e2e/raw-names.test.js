// File names that are not UTF-8, as archives made on Windows hold them (GBK), or stray
// bytes beside a name that holds U+FFFD itself: the window's Word road takes every file
// with its own lines, though their paths read alike.
import assert from 'node:assert/strict';
import { isUtf8 } from 'node:buffer';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.js';
import { runInWindow } from './window-form.js';

// Stored names (bytes) and the line each file holds.
const files = [
  [Buffer.from('gbk-\xd6\xd0\xce\xc4.c', 'latin1'), 'int gbk_zhongwen = 1;'],
  [Buffer.from('gbk-\xd6\xd0\xce\xc5.c', 'latin1'), 'int gbk_other = 2;'],
  [Buffer.from('x\xff.c', 'latin1'), 'int x_ff = 3;'],
  [Buffer.from('x\xfe.c', 'latin1'), 'int x_fe = 4;'],
  [Buffer.from('x\uFFFD.c'), 'int x_fffd = 5;'],
  [Buffer.from('plain.c'), 'int plain = 6;'],
];

describe('names that are not UTF-8', () => {
  let app;
  let work;
  let project;
  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), 'qw-raw-names-'));
    project = path.join(work, 'project');
    mkdirSync(project);
    for (const [name, line] of files) writeFileSync(Buffer.concat([Buffer.from(`${project}/`), name]), `${line}\n`);
    app = await startApp();
    await app.waitFor(() => document.querySelector('button.primary'));
  });
  after(async () => {
    await app?.quit();
    rmSync(work, { recursive: true, force: true });
  });

  test('are listed with their stored bytes, which read each file back', async () => {
    const listing = await app.invoke('list_project_files', { root: project });
    const records = listing.value.files;
    assert.equal(records.length, files.length);
    const contents = [];
    for (const record of records) {
      const stored = Buffer.from(record.rawPath ?? record.path, record.rawPath ? 'base64' : 'utf8');
      // Only a name that is not UTF-8 carries its bytes; the others are as they always were.
      assert.equal('rawPath' in record, !isUtf8(stored));
      assert.equal(stored.toString('utf8'), record.path);
      const read = await app.invoke('read_project_file', { root: project, path: record.path, rawPath: record.rawPath });
      contents.push(Buffer.from(read.value).toString());
    }
    assert.deepEqual(contents.sort(), files.map(([, line]) => `${line}\n`).sort());
    assert.deepEqual(records.find((record) => record.path === 'plain.c'), { path: 'plain.c', name: 'plain.c', extension: '.c', size: 15 });
  });

  test('each file\'s lines reach the Word document', async () => {
    const outcome = await app.run(runInWindow, { directory: project });
    const saved = path.join(realpathSync(project), 'code.docx');
    assert.deepEqual(outcome.final[0], ['success', `已保存：${saved}`]);
    const document = execFileSync('unzip', ['-p', saved, 'word/document.xml'], { encoding: 'utf8' });
    for (const [, line] of files) {
      assert.equal(document.split(line).length - 1, 1, `${line} appears once`);
    }
  });

  test('a stored name past the bound of a text argument is refused unread, and the next read is answered', async () => {
    const refusal = await app.run((root) => {
      const huge = btoa('a/'.repeat(24 << 20));  // 64 MiB of base64
      return window.quirewiseHost.invoke('read_project_file', { root, path: 'a', rawPath: huge }).then(
        () => 'answered',
        (error) => error.message,
      );
    }, project);
    assert.equal(
      refusal,
      'invalid args `rawPath` for command `read_project_file`: longer than the 1048576 bytes of JSON text a text argument may take',
    );
    const plain = await app.invoke('read_project_file', { root: project, path: 'plain.c' });
    assert.deepEqual(plain, { ok: true, value: [...Buffer.from('int plain = 6;\n')] });
  });
});
