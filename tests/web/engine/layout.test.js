import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  charUnits,
  lineUnits,
  widestLineUnits,
  fitFontSize,
  fitLine,
  fitHeaderText,
  paginate,
} from '../../../web/engine/layout.js';

const ascii = (count) => 'a'.repeat(count);
const han = (count) => '汉'.repeat(count);
const numbered = (count) => Array.from({ length: count }, (_, i) => `line ${i + 1}`);

test('display width counts wide characters twice and combining marks not at all', () => {
  const codePoints = [
    [0x41, 1],
    [0x00, 0],
    [0x0300, 0],
    [0x036f, 0],
    [0x0370, 1],
    [0x10ff, 1],
    [0x1100, 2],
    [0x115f, 2],
    [0x1160, 1],
    [0x2e80, 2],
    [0x303e, 2],
    [0x303f, 1],
    [0x3000, 2],
    [0x4e00, 2],
    [0x9fff, 2],
    [0xac00, 2],
    [0xd7a3, 2],
    [0xd7a4, 1],
    [0xd800, 1],
    [0xff01, 2],
    [0xff60, 2],
    [0xff61, 1],
    [0xffe6, 2],
    [0x1f300, 2],
    [0x1faff, 2],
    [0x1fb00, 1],
    [0x20000, 2],
    [0x3fffd, 2],
    [0x3fffe, 1],
  ];
  for (const [codePoint, units] of codePoints) {
    assert.equal(charUnits(codePoint), units, codePoint.toString(16));
  }

  const lines = [
    ['\ta', {}, 5],
    ['abc\ta', {}, 8],
    ['\t\t', { tabWidth: 2 }, 4],
    ['中文ab', {}, 6],
    ['e\u0301', {}, 1],
    ['😀x', {}, 3],
    ['\u{20000}', {}, 2],
    ['\ud800x', {}, 2],
    ['x\udc00', {}, 2],
    ['', {}, 0],
    ['\u0000', {}, 0],
  ];
  for (const [text, options, units] of lines) {
    assert.equal(lineUnits(text, options), units, JSON.stringify(text));
  }
  assert.equal(lineUnits('\tx'), 5);
  assert.equal(widestLineUnits([]), 0);
  assert.equal(widestLineUnits(['ab', '\t\t', '汉'], { tabWidth: 3 }), 6);
});

test('the font size is the largest one at which the widest line fits', () => {
  const cases = [
    [[], 8, 89, 0, false],
    [[ascii(89)], 8, 89, 89, false],
    [[ascii(90)], 7.5, 95, 90, false],
    [[ascii(95)], 7.5, 95, 95, false],
    [[ascii(96)], 7, 102, 96, false],
    [[ascii(102)], 7, 102, 102, false],
    [[ascii(103)], 6.5, 110, 103, false],
    [[ascii(110)], 6.5, 110, 110, false],
    [[ascii(111), 'short'], 6.5, 110, 111, true],
    [[han(45)], 7.5, 95, 90, false],
  ];
  for (const [lines, fontSizePt, capacityUnits, maxLineUnits, overflow] of cases) {
    assert.deepEqual(fitFontSize(lines), { fontSizePt, capacityUnits, maxLineUnits, overflow }, `widest ${maxLineUnits}`);
  }

  const options = [
    [{ fontSizesPt: [] }, [ascii(10)], { fontSizePt: 6.5, capacityUnits: 110, maxLineUnits: 10, overflow: false }],
    [{ fontSizesPt: [10, 9] }, [ascii(80)], { fontSizePt: 9, capacityUnits: 79, maxLineUnits: 80, overflow: true }],
    [{ textWidthPt: 44, widthSafety: 1, charWidthRatio: 0.5 }, [ascii(11)], { fontSizePt: 8, capacityUnits: 11, maxLineUnits: 11, overflow: false }],
    [{ tabWidth: 8, fontSizesPt: null }, ['\t'.repeat(12)], { fontSizePt: 7, capacityUnits: 102, maxLineUnits: 96, overflow: false }],
  ];
  for (const [fitOptions, lines, expected] of options) {
    assert.deepEqual(fitFontSize(lines, fitOptions), expected, JSON.stringify(fitOptions));
  }
});

test('fitLine cuts an over-wide line with the ellipsis or wraps it', () => {
  const cuts = [
    [ascii(100), 89, undefined, ascii(88) + '…', 89],
    [han(50), 89, undefined, han(44) + '…', 89],
    [han(60), 110, undefined, han(54) + '…', 109],
    ['a汉汉', 3, undefined, 'a…', 2],
    ['\tabcdef', 5, undefined, '\t…', 5],
    ['😀😀😀', 5, undefined, '😀😀…', 5],
    [ascii(10), 0, undefined, '…', 1],
    [ascii(10), 6, { ellipsis: '...' }, 'aaa...', 6],
    [ascii(10), 6, { strategy: 'squeeze' }, 'aaaaa…', 6],
  ];
  for (const [line, capacity, options, cut, units] of cuts) {
    const fitted = fitLine(line, capacity, options);
    assert.deepEqual(fitted, { line: cut, wrapped: null, truncated: true }, JSON.stringify([line, capacity]));
    assert.equal(lineUnits(fitted.line), units);
  }

  for (const line of [ascii(89), han(44) + 'a', '\t'.repeat(22) + 'a', '']) {
    assert.deepEqual(fitLine(line, 89), { line, wrapped: null, truncated: false });
    assert.deepEqual(fitLine(line, 89, { strategy: 'wrap' }), { line, wrapped: null, truncated: false });
  }

  const wraps = [
    [ascii(25), 10, [ascii(10), ascii(10), ascii(5)]],
    [han(7), 10, [han(5), han(2)]],
    ['ab汉汉', 1, ['a', 'b', '汉', '汉']],
    ['\tab\tcd', 5, ['\ta', 'b\t', 'cd']],
    ['😀😀x', 3, ['😀', '😀x']],
  ];
  for (const [line, capacity, wrapped] of wraps) {
    assert.deepEqual(fitLine(line, capacity, { strategy: 'wrap' }), { line, wrapped, truncated: false }, line);
    assert.equal(wrapped.join(''), line);
  }
});

test('paginate cuts the lines into pages of the given length', () => {
  const cases = [
    [0, 50, []],
    [49, 50, [49]],
    [50, 50, [50]],
    [3000, 50, Array(60).fill(50)],
    [3001, 50, [...Array(60).fill(50), 1]],
    [7, 3, [3, 3, 1]],
    [5, 50.0, [5]],
  ];
  for (const [count, linesPerPage, pageSizes] of cases) {
    const lines = numbered(count);
    const model = paginate(lines, { linesPerPage });
    assert.deepEqual(model.pages.map((page) => page.lines.length), pageSizes, `${count} lines`);
    assert.deepEqual(model.pages.map((page) => page.number), pageSizes.map((_, i) => i + 1));
    assert.deepEqual(model.pages.flatMap((page) => page.lines), lines);
    assert.equal(model.pageCount, pageSizes.length);
    assert.equal(model.totalLines, count);
    assert.equal(model.linesPerPage, linesPerPage);
  }
  assert.equal(paginate(numbered(120)).pageCount, 3);
  assert.equal(paginate(numbered(120), { linesPerPage: null }).linesPerPage, 50);
});

test('paginate refuses a page length that is not a positive integer', () => {
  for (const linesPerPage of [0, -5, 2.5, '50', NaN, Infinity, true]) {
    assert.throws(
      () => paginate(['a'], { linesPerPage }),
      { message: 'linesPerPage must be a positive integer' },
      String(linesPerPage),
    );
  }
});

test('an empty selection makes a model without pages at the largest size', () => {
  assert.deepEqual(paginate([]), {
    pages: [],
    totalLines: 0,
    linesPerPage: 50,
    pageCount: 0,
    fontSizePt: 8,
    capacityUnits: 89,
    maxLineUnits: 0,
    overflowLines: [],
    header: { enabled: false, softwareName: '', softwareVersion: '', pageNumberEnabled: false },
    warnings: [],
  });
});

test('lines too wide for the smallest size are listed, announced and left whole', () => {
  const lines = ['short', ascii(111), '\t' + ascii(106), ascii(110), 'x'.repeat(130)];
  const model = paginate(lines, { linesPerPage: 2 });
  assert.equal(model.fontSizePt, 6.5);
  assert.equal(model.capacityUnits, 110);
  assert.equal(model.maxLineUnits, 130);
  assert.deepEqual(model.overflowLines, [
    { lineNumber: 2, text: ascii(111), units: 111 },
    { lineNumber: 5, text: 'x'.repeat(130), units: 130 },
  ]);
  assert.deepEqual(model.warnings, [
    { message: '2 line(s) exceed the minimum font width and need wrapping or truncation', path: '' },
  ]);
  assert.deepEqual(model.pages.flatMap((page) => page.lines), lines);

  const tabbed = paginate(['\t' + ascii(100)], { tabWidth: 12 });
  assert.deepEqual(tabbed.overflowLines, [{ lineNumber: 1, text: '\t' + ascii(100), units: 112 }]);
  assert.equal(paginate([ascii(110)]).warnings.length, 0);
});

test('the header settings come from the options as given', () => {
  const headerWarning = { message: 'Header is enabled but software name or version is empty', path: '' };
  const cases = [
    [{}, { enabled: false, softwareName: '', softwareVersion: '', pageNumberEnabled: false }, []],
    [
      { headerEnabled: true, softwareName: ' 系统 ', softwareVersion: 'V1.0', pageNumberEnabled: true },
      { enabled: true, softwareName: ' 系统 ', softwareVersion: 'V1.0', pageNumberEnabled: true },
      [],
    ],
    [{ headerEnabled: true, softwareName: '', softwareVersion: 'V1' }, { enabled: true, softwareName: '', softwareVersion: 'V1', pageNumberEnabled: false }, [headerWarning]],
    [{ headerEnabled: true, softwareName: 'App' }, { enabled: true, softwareName: 'App', softwareVersion: '', pageNumberEnabled: false }, [headerWarning]],
    [{ headerEnabled: true, softwareName: '  ', softwareVersion: ' ' }, { enabled: true, softwareName: '  ', softwareVersion: ' ', pageNumberEnabled: false }, []],
    [{ headerEnabled: 'true', pageNumberEnabled: 1 }, { enabled: false, softwareName: '', softwareVersion: '', pageNumberEnabled: false }, []],
    [{ headerEnabled: false, softwareName: 'App' }, { enabled: false, softwareName: 'App', softwareVersion: '', pageNumberEnabled: false }, []],
  ];
  for (const [options, header, warnings] of cases) {
    const model = paginate(['int x;'], options);
    assert.deepEqual(model.header, header, JSON.stringify(options));
    assert.deepEqual(model.warnings, warnings, JSON.stringify(options));
  }

  const both = paginate([ascii(200)], { headerEnabled: true });
  assert.deepEqual(both.warnings.map((warning) => warning.message), [
    '1 line(s) exceed the minimum font width and need wrapping or truncation',
    headerWarning.message,
  ]);
  assert.deepEqual(Object.keys(both), [
    'pages', 'totalLines', 'linesPerPage', 'pageCount', 'fontSizePt', 'capacityUnits',
    'maxLineUnits', 'overflowLines', 'header', 'warnings',
  ]);
});

test('the header text stays whole wherever it fits on its line and is cut only where it would wrap', () => {
  const material = ' V1.0 程序鉴别材料';
  // The room, in twentieths of an em at 9 pt: 922 for the whole text width; 850 beside
  // the number of a 60-page document (an 8 mm gap and two digits), 817 beside five digits.
  // Printable ASCII takes 11, a wide character 20, the ellipsis 20.
  const cases = [
    [han(10) + material, {}, han(10) + material],
    [han(26) + material, { pageNumberEnabled: true, pageCount: 60 }, han(26) + material],
    [han(30) + material, { pageNumberEnabled: true, pageCount: 60 }, han(30) + material],
    [han(33) + material, { pageNumberEnabled: true, pageCount: 60 }, han(33) + material],
    [han(34) + material, { pageNumberEnabled: true, pageCount: 60 }, `${han(34)} V1.0 程序鉴别…`],
    [han(36) + material, {}, han(36) + material],
    [han(37) + material, {}, `${han(37)} V1.0 程序鉴别…`],
    [han(40) + material, {}, `${han(40)} V1.0 程…`],
    [han(40) + material, { pageNumberEnabled: true, pageCount: 60 }, `${han(40)} V…`],
    [han(60) + material, {}, `${han(45)}…`],
    [han(60) + material, { pageNumberEnabled: true, pageCount: 60 }, `${han(41)}…`],
    // The number's room follows the last page's number; unknown, it is five digits.
    [han(33) + material, { pageNumberEnabled: true, pageCount: 99999 }, `${han(33)} V1.0 程序鉴…`],
    [han(33) + material, { pageNumberEnabled: true }, `${han(33)} V1.0 程序鉴…`],
    [han(33) + material, { pageNumberEnabled: false, pageCount: 60 }, han(33) + material],
    [ascii(83), {}, ascii(83)],
    [ascii(84), {}, `${ascii(82)}…`],
    // General punctuation is drawn a full em wide by the header's East Asian font, and
    // so may be any character outside printable ASCII: letters of other scripts, box
    // drawing, arrows; pictographs take two.
    ['—'.repeat(46), {}, '—'.repeat(46)],
    ['—'.repeat(47), {}, `${'—'.repeat(45)}…`],
    ['Ж'.repeat(46), {}, 'Ж'.repeat(46)],
    ['Ж'.repeat(47), {}, `${'Ж'.repeat(45)}…`],
    ['é─→αש'.repeat(9) + 'é', {}, 'é─→αש'.repeat(9) + 'é'],
    ['é─→αש'.repeat(9) + 'éé', {}, `${'é─→αש'.repeat(9)}…`],
    ['✅'.repeat(23), {}, '✅'.repeat(23)],
    ['⭐'.repeat(24), {}, `${'⭐'.repeat(22)}…`],
    ['😀'.repeat(24), {}, `${'😀'.repeat(22)}…`],
    // Zero-width format characters and combining marks take no room.
    ['a\u200f'.repeat(83), {}, 'a\u200f'.repeat(83)],
    [`${ascii(83)}\u200b\u200c\u200d\u200e\u2060\u2061\u2062\u2063\u2064e\u0301`, {}, `${ascii(82)}…`],
    [`${ascii(82)}\u200b\u200c\u200d\u200e\u2060\u2061\u2062\u2063\u2064e\u0301`, {},
      `${ascii(82)}\u200b\u200c\u200d\u200e\u2060\u2061\u2062\u2063\u2064e\u0301`],
    ['', { pageNumberEnabled: true, pageCount: 3 }, ''],
  ];
  for (const [text, options, expected] of cases) {
    assert.equal(fitHeaderText(text, options), expected, `${text.length} characters, ${JSON.stringify(options)}`);
  }
});

test('on dense pages the font size is held by the line pitch, one size for both outputs', () => {
  // [lines a page, lines, widest line, font size, capacity]
  const cases = [
    [50, 3000, 89, 8, 89],
    [60, 3000, 95, 7.5, 95],
    [67, 200, 89, 8, 89],
    // The Word pitch of 68 lines is 230 twips (11.5 pt): 7.5 pt at most.
    [68, 200, 89, 7.5, 95],
    [70, 200, 102, 7, 102],
    [110, 220, 89, 4.5, 159],
    [110, 220, 159, 4.5, 159],
    [150, 300, 20, 3.5, 204],
    [200, 400, 20, 2.5, 286],
    // A page shorter than its length is held by its own lines.
    [200, 3, 89, 8, 89],
  ];
  for (const [linesPerPage, count, widest, fontSizePt, capacityUnits] of cases) {
    const lines = Array.from({ length: count }, (_, i) => (i === 1 ? ascii(widest) : `line ${i}`));
    const model = paginate(lines, { linesPerPage });
    const name = `${linesPerPage} lines a page, widest ${widest}`;
    assert.equal(model.fontSizePt, fontSizePt, name);
    assert.equal(model.capacityUnits, capacityUnits, name);
    assert.deepEqual(model.overflowLines, [], name);
  }
  // A line too wide for the smallest size of the width fit can fit the pitch's size.
  const wide = paginate([ascii(150), ascii(200), ...numbered(218)], { linesPerPage: 110 });
  assert.deepEqual([wide.fontSizePt, wide.capacityUnits], [4.5, 159]);
  assert.deepEqual(wide.overflowLines, [{ lineNumber: 2, text: ascii(200), units: 200 }]);
  assert.equal(wide.warnings[0].message, '1 line(s) exceed the minimum font width and need wrapping or truncation');
});
