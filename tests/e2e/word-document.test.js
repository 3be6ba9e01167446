// The Word road in the real window, where the web view's own text encoder writes the
// package: characters outside the BMP across the zip library's chunk ends, read back
// with unzip and xmllint; and document names longer than the file system allows,
// refused on both roads before any work.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  boundaryLines,
  boundaryListings,
  boundaryOffsets,
  characterCounts,
  documentXmlOf,
  templateDocumentXml,
} from '../support/chunk-boundaries.js';
import { startApp } from './harness.js';
import { runInWindow } from './window-form.js';

const savedPathOf = (outcome) => {
  assert.equal(outcome.final[0][0], 'success', JSON.stringify(outcome.final));
  return outcome.final[0][1].slice('已保存：'.length);
};

describe('Word road in the real window', () => {
  let app;
  let work;
  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), 'qw-word-'));
    app = await startApp();
    await app.waitFor(() => document.querySelector('button.primary'));
  });
  after(async () => {
    await app?.quit();
    rmSync(work, { recursive: true, force: true });
  });

  test('characters outside the BMP at every offset around the chunk ends stay whole and well-formed', async () => {
    const template = await templateDocumentXml();
    const listings = await boundaryListings();
    assert.deepEqual([...new Set(listings.flatMap(({ covers }) => covers))].sort(), [...boundaryOffsets].sort());
    for (const [index, { shape, covers }] of listings.entries()) {
      const where = `pairs at ${covers}`;
      const project = path.join(work, `boundary-${index}`);
      mkdirSync(project);
      const lines = boundaryLines(shape);
      writeFileSync(path.join(project, 'a.txt'), `${lines.join('\n')}\n`);
      const saved = savedPathOf(await app.run(runInWindow, { directory: project }));

      const parts = path.join(work, `parts-${index}`);
      execFileSync('unzip', ['-q', saved, '-d', parts]);
      const files = execFileSync('unzip', ['-Z1', saved], { encoding: 'utf8' }).trim().split('\n');
      execFileSync('xmllint', ['--noout', ...files.map((file) => path.join(parts, file))]);
      const stored = new TextDecoder('utf-8', { fatal: true }).decode(readFileSync(path.join(parts, 'word/document.xml')));
      assert.ok(stored === documentXmlOf(template, lines), `${where}: the part differs from the writer's text`);
      assert.deepEqual(characterCounts(stored), characterCounts(lines.join('')), where);
    }
  });

  test('a name too long for a file is refused on both roads before any work; one at the limit is saved', async () => {
    const project = path.join(work, 'names');
    mkdirSync(project);
    writeFileSync(path.join(project, 'a.c'), 'int a = 1;\nint b = 2;\n');
    const refused = '文件名过长：超过 255 字节，请缩短软件名称或版本。';
    // [format, name, saved]: "程序鉴别材料" takes 18 bytes of UTF-8, ".docx" 5 and ".pdf" 4.
    const cases = [
      ['docx', `${'汉'.repeat(76)}ab`, true],
      ['docx', `${'汉'.repeat(76)}abc`, false],
      ['pdf', '汉'.repeat(77), true],
      ['pdf', `${'汉'.repeat(77)}a`, false],
      ['docx', '汉'.repeat(100), false],
      ['pdf', '汉'.repeat(100), false],
    ];
    for (const [format, name, saved] of cases) {
      const where = `${format}, ${Buffer.byteLength(name)} bytes of name`;
      const before = readdirSync(project);
      const outcome = await app.run(runInWindow, { directory: project, name, version: 'V1', format });
      if (saved) {
        const file = path.join(realpathSync(project), `${name}V1程序鉴别材料.${format}`);
        assert.equal(savedPathOf(outcome), file, where);
        assert.equal(Buffer.byteLength(path.basename(file)), 255, where);
        rmSync(file);
      } else {
        // The figures of the last finished run stay, as after any other check of the form.
        assert.deepEqual(outcome.final.filter(([kind]) => kind !== 'desktop-summary'), [['error', refused]], where);
        assert.ok(!outcome.seen.some((line) => line.startsWith('desktop-status|')), `${where}: ${outcome.seen}`);
      }
      assert.deepEqual(readdirSync(project), before, where);
    }
  });
});
