// The PDF's text layer in the real window: every character the page draws is named as
// itself, in the locale of the tool's users as in the C locale. The faults showed only
// there: a glyph that an ideograph shares with a radical or compatibility form named by
// that form, and under zh_CN the code face's language forms for the ASCII quotes named
// by nothing.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.js';
import { localeEnvironment } from './private-locale.js';
import { runInWindow } from './window-form.js';

// Lines as the source holds them, each read back whole. The ideographs share their
// glyphs with radicals or compatibility forms (页 ⻚, 户 ⼾, 胶 㬵), which are named as
// themselves too; the full-width forms share theirs with other marks.
const namedLines = [
  'char *s = "hi"; char c = \'x\'; // “双引号” ‘单引号’',
  '页 长 门 马 车 见 角 户 用 黄 龙 胶',
  '～ ／ 〜 ∕ — —— ― … ⋯ · • ・',
  '⻚ ⻓ ⻔ ⼾ ⽤ 㬵 力 樂 樂',
  // Beyond the code face: Extensions B to G and the newest URO ideographs.
  '𠀀 𠮷 𪜀 𫝀 𫠠 𬺰 𰀀 鿰 鿿',
];

const header = '页面管理系统 V1 程序鉴别材料';

// Every URO ideograph, CJK punctuation mark and full-width form, 40 to a line.
function blockLines() {
  const characters = [];
  for (const [first, last] of [[0x4e00, 0x9fff], [0x3001, 0x303f], [0xff01, 0xff60], [0xffe0, 0xffe6]]) {
    for (let code = first; code <= last; code += 1) characters.push(String.fromCodePoint(code));
  }
  const lines = [];
  for (let at = 0; at < characters.length; at += 40) lines.push(characters.slice(at, at + 40).join(''));
  return { characters, lines };
}

for (const locale of ['C.UTF-8', 'zh_CN.UTF-8']) {
  describe(`the PDF's text layer under ${locale}`, () => {
    let app;
    let work;
    let pages;
    const blocks = blockLines();
    before(async () => {
      work = mkdtempSync(path.join(tmpdir(), 'qw-pdf-text-'));
      const project = path.join(work, 'project');
      mkdirSync(project);
      writeFileSync(path.join(project, 'named.txt'), `${namedLines.join('\n')}\n`);
      writeFileSync(path.join(project, 'others.txt'), `${blocks.lines.join('\n')}\n`);
      writeFileSync(path.join(project, '.quirewise.json'), '{"lines_to_extract": "Inf"}');
      app = await startApp({ env: localeEnvironment(locale) });
      await app.waitFor(() => document.querySelector('button.primary'));
      const outcome = await app.run(runInWindow, {
        directory: project,
        format: 'pdf',
        name: '页面管理系统',
        version: 'V1',
        headerEnabled: true,
      });
      const saved = path.join(realpathSync(project), '页面管理系统V1程序鉴别材料.pdf');
      assert.deepEqual(outcome.final[0], ['success', `已保存：${saved}`]);
      pages = execFileSync('pdftotext', [saved, '-'], { encoding: 'utf8' })
        .split('\f')
        .filter((page) => page.trim() !== '')
        .map((page) => page.split('\n').filter((line) => line.trim() !== ''));
    });
    after(async () => {
      await app?.quit();
      if (work) rmSync(work, { recursive: true, force: true });
    });

    test('the header names the software as it was typed, on every page', () => {
      assert.ok(pages.length > 10, `${pages.length} pages`);
      for (const [index, page] of pages.entries()) assert.equal(page[0], header, `page ${index + 1}`);
    });

    // pdftotext leaves out some of the blanks between ideographs.
    test('quotes, dashes, shared-glyph ideographs and their forms read back as the source holds them', () => {
      const withoutBlanks = (lines) => lines.map((line) => line.replace(/\s+/g, ''));
      assert.deepEqual(withoutBlanks(pages[0].slice(1, 1 + namedLines.length)), withoutBlanks(namedLines));
    });

    test('every URO ideograph, CJK punctuation mark and full-width form is named as itself', () => {
      const named = new Set([...pages.flat().join('')]);
      const lost = blocks.characters.filter((character) => !named.has(character));
      assert.deepEqual(lost.map((character) => `U+${character.codePointAt(0).toString(16).toUpperCase()}`), []);
    });
  });
}
