// The Word documents checked by tools nobody here wrote: unzip and xmllint read the
// package, LibreOffice lays the documents out (page counts) and reads their text back.
import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { fitHeaderText, lineUnits, paginate } from '../../../web/engine/layout.js';
import { runExtraction } from '../../../web/engine/pipeline.js';
import { codeLineText, generateDocx, headerText } from '../../../web/writers/index.js';
import { createFsProjectSource } from '../../support/fs-project-source.js';
import { inkBands } from '../../support/pdf-ink.js';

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
  ['del\u007f nel\u0085 csi\u009b apc\u009f end', 'del nel csi apc end'],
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
  // More lines a page than fit at the full pitch.
  const fooHeader = { headerEnabled: true, softwareName: 'Foo', softwareVersion: 'V1.0', pageNumberEnabled: true };
  for (const [linesPerPage, header, sizePt] of [[51, {}, 8], [60, fooHeader, 8], [70, fooHeader, 7.5]]) {
    DOCUMENTS[`lines-per-page-${linesPerPage}`] = { sizePt, lines, expected, header, linesPerPage };
  }
  // Software names of the lengths registrations use; from 40 characters on, the header
  // text no longer fits on its line.
  for (const length of [10, 26, 30, 40, 60]) {
    for (const pageNumberEnabled of [false, true]) {
      DOCUMENTS[`name-${length}${pageNumberEnabled ? '-numbers' : ''}`] = {
        sizePt: 8, lines: lines.slice(0, 120), expected: expected.slice(0, 120),
        header: { headerEnabled: true, softwareName: han(length), softwareVersion: 'V1.0', pageNumberEnabled },
        fitsWhole: length <= 30,
      };
    }
  }
}
// Dense pages, each line reaching from the font's highest ink to its lowest ('|').
for (const [linesPerPage, sizePt] of [[110, 4.5], [150, 3.5], [200, 2.5]]) {
  const dense = Array.from({ length: linesPerPage * 2 }, (_, i) => `|get_y(g, q) __init__ 汉字_测试 ${i}|`);
  DOCUMENTS[`dense-${linesPerPage}`] = { sizePt, lines: dense, expected: dense, header: {}, linesPerPage };
}
// Header lines pasted or typed in any script: tabs and breaks, zero-width marks, and
// names at the header rule's limit, the longest it keeps whole beside the page number.
const limitHeader = (softwareName) => ({ headerEnabled: true, softwareName, softwareVersion: 'V1.0', pageNumberEnabled: true });
function nameAtLimit(unit) {
  const units = [...unit];
  let name = '';
  for (let i = 0; ; i += 1) {
    const longer = name + units[i % units.length];
    const full = headerText(limitHeader(longer));
    if (fitHeaderText(full, { pageNumberEnabled: true, pageCount: 3 }) !== full) return name;
    name = longer;
  }
}
const HEADER_LINES = {
  tab: 'Foo\tBar\r\nBaz',
  'zero-width': 'a\u200f'.repeat(22),
  dashes: '学生管理系统——移动版',
  ...Object.fromEntries(
    Object.entries({
      latin: 'Wabc', cjk: '学生管理', dash: '—', cyrillic: 'Жукщ', greek: 'Ωαβγ', box: '─│┌┐', arrows: '→←⇒',
      hebrew: 'שלום', arabic: 'مرحبا', emoji: '✅⭐❤😀',
      // Drawn wider than an em: two- and three-em dashes, an Arabic ligature, lone
      // two-part vowels of Tamil and Sinhala.
      'two-em dash': '\u2e3a', 'three-em dash': '\u2e3b', bismillah: '\ufdfd', 'tamil au': '\u0bcc', 'sinhala au': '\u0dde',
    }).map(([script, unit]) => [`limit-${script}`, nameAtLimit(unit)]),
  ),
};
for (const [name, softwareName] of Object.entries(HEADER_LINES)) {
  const lines = Array.from({ length: 120 }, (_, i) => `int v${i} = ${i};`);
  DOCUMENTS[`header-${name}`] = { sizePt: 8, lines, expected: lines, header: limitHeader(softwareName) };
}

// Full lines of one script each: characters the layout counts one unit wide that the
// faces may draw a full em wide (or wider), and the scripts of other faces.
const FULL_WIDTH_SCRIPTS = {
  latin: 'abcdefghij', greek: 'αβγδεζηθ', cyrillic: 'жизньЩЮЯ', 'box drawing': '─│┌┐└┘├┤', arrows: '→←↑↓⇒⇐',
  'em dashes': '—', ellipses: '…', 'middle dots': '·', 'dashes in a log string': 'log("———— 开始 ————")',
  'latin-1': 'éàüñçø°±×÷', hebrew: 'שלוםעולם', arabic: 'مرحبابالعالم', thai: 'สวัสดีชาวโลก',
  devanagari: 'नमस्तेदुनिया', tamil: 'வணக்கம்உலகம்', bengali: 'বাংলাভাষা', emoji: '😀❤✅⭐🇨🇳', cjk: '汉字测试程序',
  'CJK punctuation': '、。，；：？！（）【】《》“”‘’「」', armenian: 'աբգդեզ', georgian: 'აბგდევ', math: '∀∃∈∑√∞≠≤',
  'two-em dash': '\u2e3a', 'three-em dash': '\u2e3b', bismillah: '\ufdfd', 'tamil au': '\u0bcc', 'sinhala au': '\u0dde',
  'emoji sequences': '🌟🚀❤️👍🏽🇨🇳👨‍💻',
  // Two-part vowels after their consonants, as words hold them.
  'tamil vowels': 'கொண்டுமொழிகௌவைபோகோ', 'sinhala vowels': 'කෞතුකෝකොලෞෂධෝ',
};
const fillUnits = (unit, units) => {
  let line = '';
  for (let i = 0; ; i += 1) {
    const next = line + [...unit][i % [...unit].length];
    if (lineUnits(next) > units) return line;
    line = next;
  }
};
for (const [script, unit] of Object.entries(FULL_WIDTH_SCRIPTS)) {
  const lines = Array.from({ length: 100 }, () => fillUnits(unit, 89));
  DOCUMENTS[`full-${script.replaceAll(' ', '-')}`] = { sizePt: 8, lines, expected: lines, header: {}, script };
}
const FULL_WIDTH_DOCUMENTS = Object.keys(FULL_WIDTH_SCRIPTS).map((script) => `full-${script.replaceAll(' ', '-')}`);

DOCUMENTS.hostile = {
  sizePt: 6.5,
  lines: Array.from({ length: 130 }, (_, i) => HOSTILE_LINES[i % HOSTILE_LINES.length][0]),
  expected: Array.from({ length: 130 }, (_, i) => HOSTILE_LINES[i % HOSTILE_LINES.length][1]),
  header: { headerEnabled: true, softwareName: HOSTILE_NAME, softwareVersion: 'V<1>', pageNumberEnabled: true },
  headerLine: '<R&D>"名称" V<1> 程序鉴别材料',
};

// Real trees on this machine, extracted as the window would: a C library's headers
// (installed with the GTK development files) and this program's own front end.
const REAL_TREES = {
  'tree-glib': '/usr/include/glib-2.0',
  'tree-web': fileURLToPath(new URL('../../../web', import.meta.url)),
};

/** The document of a real tree and the lines it must hold, as the Word writer writes them. */
async function realTreeDocument(root) {
  const { model } = await runExtraction({ source: createFsProjectSource(root) });
  const lines = model.pages.flatMap((page) => page.lines);
  const expected = lines.map((line) => codeLineText(line, { capacityUnits: model.capacityUnits }));
  return { sizePt: model.fontSizePt, lines, expected, header: {}, model, realTree: true };
}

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

const HEADER_DOCUMENTS = Object.keys(HEADER_LINES).map((name) => `header-${name}`);

const work = mkdtempSync(join(tmpdir(), 'quirewise-docx-'));
const failure = (command, error) =>
  new Error(`${command} failed (${error.code ?? error.status ?? error.signal}): ${error.stderr || error.message}`.slice(0, 4000));
const RUN_OPTIONS = { cwd: work, encoding: 'utf8', maxBuffer: 1 << 28, timeout: 600_000 };
function run(command, args) {
  try {
    return execFileSync(command, args, RUN_OPTIONS);
  } catch (error) {
    throw failure(command, error);
  }
}
async function runAsync(command, args) {
  try {
    return (await promisify(execFile)(command, args, RUN_OPTIONS)).stdout;
  } catch (error) {
    throw failure(command, error);
  }
}
const docxPath = (name) => join(work, `${name}.docx`);
const convert = (profile, format, outdir, files) =>
  runAsync('soffice', [`-env:UserInstallation=${pathToFileURL(profile)}`, '--headless', '--norestore',
    '--convert-to', format, '--outdir', join(work, outdir), ...files]);

before(async () => {
  for (const [name, root] of Object.entries(REAL_TREES)) DOCUMENTS[name] = await realTreeDocument(root);
  for (const [name, doc] of Object.entries(DOCUMENTS)) {
    doc.model ??= paginate(doc.lines, { ...doc.header, linesPerPage: doc.linesPerPage });
    writeFileSync(docxPath(name), await generateDocx(doc.model, { pageNumberEnabled: doc.header.pageNumberEnabled }));
  }
  const profile = join(work, 'profile');
  mkdirSync(join(profile, 'user'), { recursive: true });
  writeFileSync(join(profile, 'user', 'registrymodifications.xcu'), PROFILE_SETTINGS);
  const files = Object.keys(DOCUMENTS).map(docxPath);
  // One LibreOffice start per output format, the conversions one after the other; beside
  // them, a LibreOffice with a profile of its own defaults lays out the real trees.
  await Promise.all([
    (async () => {
      for (const [format, outdir] of [['pdf', 'pdf'], ['txt:Text (encoded):UTF8', 'txt']]) {
        await convert(profile, format, outdir, files);
      }
    })(),
    convert(
      join(work, 'default-profile'),
      'pdf',
      'default-pdf',
      [...Object.keys(REAL_TREES), ...HEADER_DOCUMENTS, ...FULL_WIDTH_DOCUMENTS].map(docxPath),
    ),
  ]);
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
  assert.deepEqual([51, 60, 70].map((length) => DOCUMENTS[`lines-per-page-${length}`].model.pageCount), [59, 50, 43]);
  for (const name of Object.keys(REAL_TREES)) assert.equal(DOCUMENTS[name].model.pageCount, 60, name);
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
  // [document, row of its first code line, pages whose first line is not empty]
  const cases = [
    ['plain-7', 0, [2, 31, 60]], ['header-numbers-7', 1, [2, 31, 60]], ['header-numbers-7_5', 1, [2, 31, 60]],
    ['lines-per-page-51', 0, [2, 31, 58]], ['lines-per-page-60', 1, [2, 31, 50]], ['lines-per-page-70', 1, [2, 31, 43]],
  ];
  for (const [name, row, pages] of cases) {
    const { model } = DOCUMENTS[name];
    for (const page of pages) {
      assert.notEqual(model.pages[page - 1].lines[0], '', `${name} page ${page}`);
      const text = run('pdftotext', ['-layout', '-f', String(page), '-l', String(page), join(work, 'pdf', `${name}.pdf`), '-']);
      // Compared without white space: the text tool may put a space between an
      // ideograph and a digit.
      const squeeze = (line) => line.replace(/\s+/g, '');
      assert.equal(squeeze(text.split('\n')[row]), squeeze(model.pages[page - 1].lines[0]), `${name} page ${page}`);
    }
  }
});

/** The words LibreOffice drew on a page, left to right within rows, with their boxes. */
function wordsOn(name, page, dir = 'pdf') {
  const bbox = run('pdftotext', ['-bbox', '-f', String(page), '-l', String(page), join(work, dir, `${name}.pdf`), '-']);
  return [...bbox.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)].map(
    ([, xMin, yMin, xMax, yMax, text]) => ({ xMin: Number(xMin), yMin: Number(yMin), height: Number(yMax) - Number(yMin), text }),
  );
}

/** The header words of a page (above the code) and where the code starts. */
function headerAndCode(name, page) {
  const words = wordsOn(name, page);
  const codeTop = Math.min(...words.map((word) => word.yMin).filter((top) => top > words[0].yMin + 5));
  const header = words.filter((word) => word.yMin < codeTop).sort((a, b) => a.xMin - b.xMin);
  return { header, codeTop };
}

test('the header text stands whole on one line above the code wherever it fits, else cut on that line', () => {
  const plainCodeTop = Math.min(...wordsOn('plain-8', 2).map((word) => word.yMin));
  const names = Object.keys(DOCUMENTS).filter((name) => name.startsWith('name-'));
  for (const name of names) {
    const { header: settings, fitsWhole, model } = DOCUMENTS[name];
    const { header, codeTop } = headerAndCode(name, 2);
    // The header words (text and page number) share one line; the code starts where it
    // starts without any header, on the model's pages.
    const tops = header.map((word) => word.yMin);
    assert.ok(Math.max(...tops) - Math.min(...tops) < 1, `${name}: ${tops}`);
    assert.ok(Math.abs(codeTop - plainCodeTop) < 0.5, `${name}: code starts at ${codeTop} pt, not ${plainCodeTop}`);
    const textWords = settings.pageNumberEnabled ? header.slice(0, -1) : header;
    if (settings.pageNumberEnabled) assert.equal(header.at(-1).text, '2', name);
    const full = headerText(settings);
    const shown = fitsWhole ? full : fitHeaderText(full, { pageNumberEnabled: settings.pageNumberEnabled, pageCount: model.pageCount });
    if (!fitsWhole) assert.ok(shown.endsWith('…') && shown.length < full.length, name);
    assert.equal(textWords.map((word) => word.text).join(' ').normalize('NFKC'), shown.normalize('NFKC'), name);
  }
});

test('the page number is drawn at the size of the header text', () => {
  const names = ['header-numbers-8', 'numbers-only', 'name-30-numbers', 'name-60-numbers', 'lines-per-page-70'];
  for (const name of names) {
    const { header } = headerAndCode(name, 3);
    const number = header.at(-1);
    assert.equal(number.text, '3', name);
    for (const word of header.slice(0, -1)) {
      assert.ok(Math.abs(number.height - word.height) < 0.1, `${name}: number ${number.height} pt high, "${word.text}" ${word.height} pt`);
    }
  }
});

test('a header line in any script stands on one line beside the page number, with every character, in both profiles', () => {
  // Characters compared as a set of counts, blanks and format characters left out: the
  // text tool gives right-to-left words in drawing order.
  const counted = (text) => [...text.normalize('NFKC').replace(/[\s\p{Cf}]/gu, '')].sort().join('');
  for (const dir of ['pdf', 'default-pdf']) {
    const plainCodeTop = Math.min(...wordsOn('plain-8', 2).map((word) => word.yMin));
    for (const name of HEADER_DOCUMENTS) {
      const { header: settings, model } = DOCUMENTS[name];
      const words = wordsOn(name, 2, dir);
      const codeTop = Math.min(...words.map((word) => word.yMin).filter((top) => top > words[0].yMin + 5));
      const header = words.filter((word) => word.yMin < codeTop).sort((a, b) => a.xMin - b.xMin);
      const where = `${name} (${dir})`;
      const tops = header.map((word) => word.yMin);
      assert.ok(Math.max(...tops) - Math.min(...tops) < 1, `${where}: header words at ${tops}`);
      assert.ok(Math.abs(codeTop - plainCodeTop) < 0.5, `${where}: code starts at ${codeTop} pt, not ${plainCodeTop}`);
      assert.equal(header.at(-1).text, '2', where);
      const shown = fitHeaderText(headerText(settings).replace(/\r\n|[\t\n]/g, ' '), { pageNumberEnabled: true, pageCount: model.pageCount });
      assert.ok(!shown.endsWith('…'), `${where}: the rule keeps the name whole`);
      const decoded = header.slice(0, -1).map((word) => word.text.replace(/&(amp|lt|gt|quot|apos);/g, (_, e) => ({ amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" })[e]));
      assert.equal(counted(decoded.join('')), counted(shown), where);
    }
  }
});

test('dense pages keep every line apart and whole: no glyph touches the next line or is cut', () => {
  // The ink of '|' in the code font runs from 0.281 em below the baseline to 0.839 em
  // above it.
  const area = { left: (1803 / 20) + 1, right: (1803 + 8306) / 20 - 1, top: 567 / 20, bottom: (567 + 15704) / 20 };
  for (const name of Object.keys(DOCUMENTS).filter((key) => key.startsWith('dense-'))) {
    const { model } = DOCUMENTS[name];
    const bands = inkBands(join(work, 'pdf', `${name}.pdf`), 2, area);
    assert.equal(bands.length, model.linesPerPage, `${name}: ${bands.length} bands of ink for ${model.linesPerPage} lines`);
    for (const band of bands) {
      assert.ok(band.bottom - band.top >= 1.1 * model.fontSizePt, `${name}: a line ${(band.bottom - band.top).toFixed(2)} pt high at ${model.fontSizePt} pt`);
    }
  }
});

test("with LibreOffice's own default profile a real tree's document holds every line in order on the model's pages", (t) => {
  // The setup installs the CJK monospace face that LibreOffice picks by itself for the
  // fonts the document names; the page count is also recorded with the fonts used.
  const squeeze = (text) => text.normalize('NFKC').replace(/\s+/g, '');
  for (const name of Object.keys(REAL_TREES)) {
    const { model, expected } = DOCUMENTS[name];
    const pdf = join(work, 'default-pdf', `${name}.pdf`);
    const pages = Number(run('pdfinfo', [pdf]).match(/^Pages:\s+(\d+)/m)[1]);
    const fonts = run('pdffonts', [pdf]).split('\n').slice(2).map((row) => row.split(/\s+/)[0]).filter(Boolean);
    t.diagnostic(`${name}: ${pages} pages (the model has ${model.pageCount}); fonts ${fonts.join(', ')}`);
    assert.equal(pages, model.pageCount, `${name}: ${pages} pages`);
    const text = squeeze(run('pdftotext', ['-layout', pdf, '-']));
    let at = 0;
    expected.forEach((line, index) => {
      const found = text.indexOf(squeeze(line), at);
      assert.ok(found >= 0, `${name}: line ${index + 1} (${line}) missing after offset ${at}`);
      at = found + squeeze(line).length;
    });
  }
});

test('full lines of every script stay on their line, the model\'s pages each holding its lines, in both profiles', () => {
  // Characters compared as counts, blanks left out: the text tool gives right-to-left
  // words in drawing order and may split a line into words.
  const counted = (text) => [...text.normalize('NFKC').replace(/[\s\p{Cf}]/gu, '')].sort().join('');
  for (const dir of ['pdf', 'default-pdf']) {
    for (const name of FULL_WIDTH_DOCUMENTS) {
      const { model, script } = DOCUMENTS[name];
      const where = `${script} (${dir})`;
      const pdf = join(work, dir, `${name}.pdf`);
      assert.equal(Number(run('pdfinfo', [pdf]).match(/^Pages:\s+(\d+)/m)[1]), model.pageCount, where);
      model.pages.forEach((page) => {
        const rows = new Set(wordsOn(name, page.number, dir).map((word) => Math.round(word.yMin)));
        assert.equal(rows.size, page.lines.length, `${where}, page ${page.number}: ${rows.size} rows`);
        const text = run('pdftotext', ['-f', String(page.number), '-l', String(page.number), pdf, '-']);
        assert.equal(counted(text), counted(page.lines.join('')), `${where}, page ${page.number}`);
      });
    }
    // Drawn with faces of their own, not as the boxes of a face that lacks them.
    for (const [script, face] of [['thai', 'NotoSansThaiUI'], ['devanagari', 'NotoSansDevanagariUI'], ['tamil', 'NotoSansTamilUI']]) {
      assert.match(run('pdffonts', [join(work, dir, `full-${script}.pdf`)]), new RegExp(`\\+${face}-Regular`), `${script} (${dir})`);
    }
  }
});

test('LibreOffice draws pictographs in the monochrome face the document names, in both profiles', () => {
  // The colour face's bitmaps would leave these lines blank in LibreOffice's PDF.
  const area = { left: 1803 / 20, right: (1803 + 8306) / 20, top: 567 / 20, bottom: (567 + 15704) / 20 };
  for (const dir of ['pdf', 'default-pdf']) {
    for (const name of ['full-emoji', 'full-emoji-sequences']) {
      const where = `${name} (${dir})`;
      const pdf = join(work, dir, `${name}.pdf`);
      const fonts = run('pdffonts', [pdf]);
      assert.match(fonts, /\+Symbola\s/, where);
      assert.doesNotMatch(fonts, /ColorEmoji/, where);
      assert.equal(inkBands(pdf, 1, area, 150).length, DOCUMENTS[name].model.pages[0].lines.length, where);
    }
    const headerFonts = run('pdffonts', [join(work, dir, 'header-limit-emoji.pdf')]);
    assert.match(headerFonts, /\+Symbola\s/, `header (${dir})`);
    assert.doesNotMatch(headerFonts, /ColorEmoji/, `header (${dir})`);
  }
});
