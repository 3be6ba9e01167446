// The Word documents checked by tools nobody here wrote: unzip and xmllint read the
// package, LibreOffice lays the documents out (page counts) and reads their text back.
import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { paginate } from '../../../web/engine/layout.js';
import { generateDocx } from '../../../web/writers/index.js';

const CAPACITY = { 8: 89, 7.5: 95, 7: 102, 6.5: 110 };
const han = (count) => '汉'.repeat(count);

/** 3000 lines whose widest is exactly the capacity of the size, with what reads back. */
function listingAt(sizePt) {
  const capacity = CAPACITY[sizePt];
  const lines = [];
  const expected = [];
  for (let i = 0; i < 3000; i += 1) {
    const id = String(i).padStart(5, '0');
    const rows = [
      ['x'.repeat(capacity - 5) + id, 'x'.repeat(capacity - 5) + id],
      [han(Math.floor((capacity - 5) / 2)) + id, han(Math.floor((capacity - 5) / 2)) + id],
      [`\tint v${id} = a < b && c > d; // 'q' "dq"`, `    int v${id} = a < b && c > d; // 'q' "dq"`],
      ['', ''],
      [`    return ${id};`, `    return ${id};`],
    ];
    const [line, back] = rows[i % rows.length];
    lines.push(line);
    expected.push(back);
  }
  return { lines, expected };
}

// [input line, the line as the document must hold it]; laid out at 6.5 pt (110 units).
const HOSTILE_LINES = [
  ['<w:p>&amp; ]]> <![CDATA[ x', '<w:p>&amp; ]]> <![CDATA[ x'],
  ['"quoted" \'single\' a&&b<c>d', '"quoted" \'single\' a&&b<c>d'],
  ['nul\u0000 bell\u0007 esc\u001b vt\u000b ff\u000c end', 'nul bell esc vt ff end'],
  ['lone \ud800 high, lone \udfff low, \udc00\ud800 reversed', 'lone  high, lone  low,  reversed'],
  ['nonchars \ufffe\uffff gone', 'nonchars  gone'],
  ['astral 😀 𠀀 kept', 'astral 😀 𠀀 kept'],
  ['combining e\u0301 and \u00a0nbsp\u3000ideographic', 'combining e\u0301 and \u00a0nbsp\u3000ideographic'],
  ['separators a\u2028b\u2029c', 'separators a\u2028b\u2029c'],
  ['x'.repeat(20000), 'x'.repeat(109) + '…'],
  [han(5000), han(54) + '…'],
  ['\t'.repeat(40), ' '.repeat(109) + '…'],
  ['汉字混排 mixed 中文 text\t<tab>', '汉字混排 mixed 中文 text    <tab>'],
  ['', ''],
  ['   ', '   '],
];
const HOSTILE_NAME = '<R&D>\u0001"名称"\ud800';

const LONG_NAME = '智能'.repeat(30);

// name → how the document is made and what LibreOffice must find in it.
const DOCUMENTS = {};
for (const sizePt of [8, 7.5, 7, 6.5]) {
  const tag = String(sizePt).replace('.', '_');
  const { lines, expected } = listingAt(sizePt);
  DOCUMENTS[`plain-${tag}`] = { sizePt, lines, expected, header: {} };
  DOCUMENTS[`header-numbers-${tag}`] = {
    sizePt, lines, expected,
    header: { headerEnabled: true, softwareName: 'Foo', softwareVersion: 'V1.0', pageNumberEnabled: true },
    headerLine: 'Foo V1.0 程序鉴别材料',
  };
}
{
  const { lines, expected } = listingAt(8);
  DOCUMENTS['header-only'] = {
    sizePt: 8, lines, expected,
    header: { headerEnabled: true, softwareName: 'Foo', softwareVersion: 'V1.0' },
    headerLine: 'Foo V1.0 程序鉴别材料',
  };
  DOCUMENTS['numbers-only'] = {
    sizePt: 8, lines, expected,
    header: { softwareName: 'Foo', softwareVersion: 'V1.0', pageNumberEnabled: true },
    headerLine: 'Foo V1.0',
  };
  for (const pageNumberEnabled of [true, false]) {
    DOCUMENTS[`long-name-${pageNumberEnabled ? 'numbers' : 'plain'}`] = {
      sizePt: 8, lines, expected,
      header: { headerEnabled: true, softwareName: LONG_NAME, softwareVersion: 'V1.0', pageNumberEnabled },
    };
  }
}
DOCUMENTS.hostile = {
  sizePt: 6.5,
  lines: Array.from({ length: 130 }, (_, i) => HOSTILE_LINES[i % HOSTILE_LINES.length][0]),
  expected: Array.from({ length: 130 }, (_, i) => HOSTILE_LINES[i % HOSTILE_LINES.length][1]),
  header: { headerEnabled: true, softwareName: HOSTILE_NAME, softwareVersion: 'V<1>', pageNumberEnabled: true },
  headerLine: '<R&D>"名称" V<1> 程序鉴别材料',
};

// The Windows fonts the document names are not on this machine; LibreOffice is told to
// use a monospaced font whose Latin advance is within the layout's unit, as Consolas is.
const FONT_REPLACEMENTS = ['Consolas', '宋体'].map(
  (font, i) =>
    `<item oor:path="/org.openoffice.Office.Common/Font/Substitution/FontPairs"><node oor:name="_${i}" oor:op="replace">` +
    '<prop oor:name="Always" oor:op="fuse"><value>true</value></prop>' +
    '<prop oor:name="OnScreenOnly" oor:op="fuse"><value>false</value></prop>' +
    `<prop oor:name="ReplaceFont" oor:op="fuse"><value>${font}</value></prop>` +
    '<prop oor:name="SubstituteFont" oor:op="fuse"><value>Noto Sans Mono CJK SC</value></prop></node></item>',
);
const PROFILE_SETTINGS =
  '<?xml version="1.0" encoding="UTF-8"?>\n<oor:items xmlns:oor="http://openoffice.org/2001/registry">' +
  '<item oor:path="/org.openoffice.Office.Common/Font/Substitution"><prop oor:name="Replacement" oor:op="fuse"><value>true</value></prop></item>' +
  FONT_REPLACEMENTS.join('') +
  '</oor:items>\n';

const work = mkdtempSync(join(tmpdir(), 'quirewise-docx-'));
function run(command, args) {
  try {
    return execFileSync(command, args, { cwd: work, encoding: 'utf8', maxBuffer: 1 << 28, timeout: 600_000 });
  } catch (error) {
    throw new Error(`${command} failed (${error.status ?? error.signal}): ${error.stderr || error.message}`.slice(0, 4000));
  }
}
const docxPath = (name) => join(work, `${name}.docx`);

before(async () => {
  for (const [name, doc] of Object.entries(DOCUMENTS)) {
    doc.model = paginate(doc.lines, doc.header);
    writeFileSync(docxPath(name), await generateDocx(doc.model, { pageNumberEnabled: doc.header.pageNumberEnabled }));
  }
  const profile = join(work, 'profile');
  mkdirSync(join(profile, 'user'), { recursive: true });
  writeFileSync(join(profile, 'user', 'registrymodifications.xcu'), PROFILE_SETTINGS);
  const files = Object.keys(DOCUMENTS).map(docxPath);
  // One LibreOffice start per output format; the conversions run one after the other.
  for (const [format, outdir] of [['pdf', 'pdf'], ['txt:Text (encoded):UTF8', 'txt']]) {
    run('soffice', [`-env:UserInstallation=${pathToFileURL(profile)}`, '--headless', '--norestore',
      '--convert-to', format, '--outdir', join(work, outdir), ...files]);
  }
});

after(() => rmSync(work, { recursive: true, force: true }));

test('the fixtures are laid out at the size each one is meant for', () => {
  for (const [name, doc] of Object.entries(DOCUMENTS)) {
    assert.equal(doc.model.fontSizePt, doc.sizePt, name);
  }
});

test('unzip tests every package and finds no folder entries, only DEFLATE entries', () => {
  for (const name of Object.keys(DOCUMENTS)) {
    assert.match(run('unzip', ['-t', docxPath(name)]), /No errors detected/, name);
    const entries = run('unzip', ['-Z1', docxPath(name)]).trim().split('\n');
    assert.equal(entries[0], '[Content_Types].xml', name);
    assert.deepEqual(entries.filter((entry) => entry.endsWith('/')), [], name);
    assert.equal(entries.includes('word/header1.xml'), Object.keys(DOCUMENTS[name].header).some(
      (key) => ['headerEnabled', 'pageNumberEnabled'].includes(key) && DOCUMENTS[name].header[key]), name);
    const methods = run('unzip', ['-v', docxPath(name)])
      .split('\n')
      .flatMap((line) => line.match(/^\s*\d+\s+(\S+)\s+\d+\s+-?\d+%/)?.slice(1) ?? []);
    assert.equal(methods.length, entries.length, name);
    assert.deepEqual(new Set(methods), new Set(['Defl:N']), name);
  }
});

test('xmllint finds every part well-formed, without a byte-order mark', () => {
  for (const name of Object.keys(DOCUMENTS)) {
    const dir = join(work, 'parts', name);
    mkdirSync(dir, { recursive: true });
    run('unzip', ['-q', '-o', docxPath(name), '-d', dir]);
    const parts = run('unzip', ['-Z1', docxPath(name)]).trim().split('\n').map((entry) => join(dir, entry));
    run('xmllint', ['--noout', ...parts]);
    for (const part of parts) {
      assert.notDeepEqual([...readFileSync(part).subarray(0, 3)], [0xef, 0xbb, 0xbf], part);
    }
  }
});

test('LibreOffice lays every document out on exactly the pages of its model', () => {
  for (const [name, doc] of Object.entries(DOCUMENTS)) {
    const info = run('pdfinfo', [join(work, 'pdf', `${name}.pdf`)]);
    assert.equal(Number(info.match(/^Pages:\s+(\d+)/m)[1]), doc.model.pageCount, name);
  }
  assert.equal(DOCUMENTS['plain-8'].model.pageCount, 60);
});

test('the text LibreOffice reads back is the selected lines, one paragraph each', () => {
  for (const [name, doc] of Object.entries(DOCUMENTS)) {
    const text = readFileSync(join(work, 'txt', `${name}.txt`), 'utf8').replace(/^\ufeff/, '');
    const back = text.split(/\r?\n/);
    if (back.at(-1) === '') back.pop();
    assert.equal(back.length, doc.expected.length, name);
    assert.deepEqual(back, doc.expected, name);
  }
});

test('the header line and the page numbers stand on the pages', () => {
  const pageText = (name, page) =>
    run('pdftotext', ['-layout', '-f', String(page), '-l', String(page), join(work, 'pdf', `${name}.pdf`), '-'])
      .normalize('NFKC')
      .split('\n')[0];
  const cases = [
    ['header-numbers-8', 2, 'Foo V1.0 程序鉴别材料', '2'],
    ['header-numbers-6_5', 60, 'Foo V1.0 程序鉴别材料', '60'],
    ['header-only', 7, 'Foo V1.0 程序鉴别材料', null],
    ['numbers-only', 9, 'Foo V1.0', '9'],
    ['hostile', 3, '<R&D>"名称" V<1> 程序鉴别材料', '3'],
  ];
  for (const [name, page, left, number] of cases) {
    const line = pageText(name, page);
    assert.ok(line.trim().startsWith(left.normalize('NFKC')), `${name}: ${line}`);
    if (number === null) assert.doesNotMatch(line, /\d\s*$/, name);
    else assert.match(line, new RegExp(`\\s${number}\\s*$`), name);
  }
  const plain = pageText('plain-8', 1);
  assert.equal(plain.trim(), DOCUMENTS['plain-8'].expected[0], 'no header line without header or page numbers');
});

test('each page of the document starts with the first line of its page in the model', () => {
  const cases = [['plain-7', 0], ['header-numbers-7', 1], ['header-numbers-7_5', 1]];
  for (const [name, row] of cases) {
    const { model } = DOCUMENTS[name];
    for (const page of [2, 31, 60]) {
      const text = run('pdftotext', ['-layout', '-f', String(page), '-l', String(page), join(work, 'pdf', `${name}.pdf`), '-']);
      assert.equal(text.split('\n')[row].trim(), model.pages[page - 1].lines[0], `${name} page ${page}`);
    }
  }
});

test('a software name too long for the header line stays on one line above the code', () => {
  const firstTop = (name) =>
    Number(run('pdftotext', ['-bbox', '-f', '1', '-l', '1', join(work, 'pdf', `${name}.pdf`), '-']).match(/<word xMin="[\d.]+" yMin="([\d.]+)"/)[1]);
  const plainCodeTop = firstTop('plain-8');
  for (const name of ['long-name-numbers', 'long-name-plain']) {
    const words = run('pdftotext', ['-bbox', '-f', '1', '-l', '1', join(work, 'pdf', `${name}.pdf`), '-']);
    const tops = [...words.matchAll(/<word xMin="[\d.]+" yMin="([\d.]+)"/g)].map((m) => Number(m[1]));
    const codeTop = Math.min(...tops.filter((top) => top > tops[0] + 5));
    const headerTops = tops.filter((top) => top < codeTop);
    // The header words (text and page number) share one line; the code starts where it
    // starts without any header.
    assert.ok(Math.max(...headerTops) - Math.min(...headerTops) < 3, `${name}: ${headerTops}`);
    assert.ok(Math.abs(codeTop - plainCodeTop) < 0.5, `${name}: code starts at ${codeTop} pt, not ${plainCodeTop}`);
  }
});
