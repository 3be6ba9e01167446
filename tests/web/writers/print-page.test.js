import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Window } from 'happy-dom';
import { paginate } from '../../../web/engine/layout.js';
import { buildPrintHtml, escapeHtml, printLinePitchPt } from '../../../web/writers/print-page.js';
import { buildHeaderXml, headerText } from '../../../web/writers/docx-markup.js';

function model(pages, changes = {}) {
  return {
    pages: pages.map((lines, index) => ({ number: index + 1, lines })),
    totalLines: pages.flat().length,
    linesPerPage: 50,
    pageCount: pages.length,
    fontSizePt: 8,
    capacityUnits: 89,
    maxLineUnits: 10,
    overflowLines: [],
    header: { enabled: true, softwareName: 'Foo', softwareVersion: 'V1.0', pageNumberEnabled: true },
    warnings: [],
    ...changes,
  };
}

function parse(html) {
  const window = new Window();
  const parsed = new window.DOMParser().parseFromString(html, 'text/html');
  const rules = new Map(
    [...(parsed.querySelector('style')?.sheet?.cssRules ?? [])]
      .filter((rule) => rule.selectorText)
      .map((rule) => [rule.selectorText, rule.style]),
  );
  return {
    title: parsed.title,
    lang: parsed.documentElement.getAttribute('lang'),
    style: (selector, property) => rules.get(selector)?.getPropertyValue(property) ?? '',
    lineStyles: [...parsed.querySelectorAll('.code > .line')].map((line) => line.getAttribute('style')),
    headerStyles: [...parsed.querySelectorAll('.header-left')].map((span) => span.getAttribute('style')),
    pages: [...parsed.querySelectorAll('section.page')].map((section) => ({
      header: section.querySelector('.header-left').textContent,
      number: section.querySelector('.page-number')?.textContent ?? null,
      lines: [...section.querySelectorAll('.code > .line')].map((line) => line.textContent),
    })),
    scripts: parsed.querySelectorAll('script').length,
    close: () => window.happyDOM.close(),
  };
}

const pageSectionsOf = (html) => html.slice(html.indexOf('<body>\n') + 7, html.lastIndexOf('\n</body>'));

test('the print document holds one page section per page of the model, its lines as text', () => {
  const html = buildPrintHtml(model([['a\tb', '', "<&\">'"], ['  ']], { fontSizePt: 7.5, capacityUnits: 95 }), {
    title: 'Foo & "Bar"',
    headerLeft: 'Foo V1.0 程序鉴别材料',
  });
  assert.ok(html.startsWith('<!doctype html>\n<html lang="zh-CN">\n<head>\n<meta charset="utf-8">\n<title>Foo &amp; &quot;Bar&quot;</title>\n<style>\n'));
  const header = '<div class="page-header"><span class="header-left">Foo V1.0 程序鉴别材料</span>';
  assert.equal(
    pageSectionsOf(html),
    `<section class="page">${header}<span class="page-number">1</span></div><div class="code">` +
      '<div class="line">a    b</div><div class="line">&#160;</div><div class="line">&lt;&amp;&quot;&gt;\'</div></div></section>' +
      `<section class="page">${header}<span class="page-number">2</span></div><div class="code">` +
      '<div class="line">  </div></div></section>',
  );
  const parsed = parse(html);
  try {
    assert.equal(parsed.title, 'Foo & "Bar"');
    assert.equal(parsed.lang, 'zh-CN');
  } finally {
    parsed.close();
  }
});

test('a model without pages gives a body of two line feeds', () => {
  const html = buildPrintHtml(model([], { totalLines: 0 }), {});
  assert.match(html, /<body>\n\n<\/body>\n<\/html>$/);
});

test('the style fixes the A4 page box, the text area, the header line and the code at the model size and pitch', () => {
  const cases = [
    // [lines a page, lines, font size of the model, code pitch in points]
    [50, 120, 8, '15.6pt'],
    [50, 3, 6.5, '15.6pt'],
    [120, 130, null, `${printLinePitchPt(paginate(Array(130).fill('x'), { linesPerPage: 120 }))}pt`],
  ];
  for (const [linesPerPage, count, sizePt, pitch] of cases) {
    const pageModel = paginate(Array(count).fill('x'), { linesPerPage, fontSizesPt: sizePt ? [sizePt] : undefined });
    const html = buildPrintHtml(pageModel, {});
    const parsed = parse(html);
    const name = `${linesPerPage} lines a page`;
    try {
      assert.equal(html.match(/@page\s*\{[^}]*\}/g).join(), '@page { size: A4 portrait; margin: 0; }', name);
      // The PDF export shrinks the page box by this text, which stands once.
      assert.equal(html.split('height: 297mm').length, 2, name);
      const facts = [
        ['.page', 'width', '210mm'], ['.page', 'height', '297mm'], ['.page', 'overflow', 'hidden'], ['.page', 'contain', 'strict'],
        ['.page-header', 'top', '5mm'], ['.page-header', 'left', '31.8mm'], ['.page-header', 'right', '31.7mm'],
        ['.page-header', 'font-size', '9pt'], ['.page-header', 'white-space', 'pre'],
        ['.page-number', 'padding-left', '8mm'],
        ['.code', 'top', '10mm'], ['.code', 'left', '31.8mm'], ['.code', 'right', '31.7mm'],
        ['.code', 'font-size', `${pageModel.fontSizePt}pt`], ['.code', 'line-height', pitch], ['.code', 'overflow', 'hidden'],
        ['.line', 'height', pitch], ['.line', 'line-height', pitch], ['.line', 'white-space', 'pre'],
        // Hidden at the code block's edges, not clipped line by line.
        ['.line', 'overflow', ''],
      ];
      for (const [selector, property, value] of facts) {
        assert.equal(parsed.style(selector, property), value, `${name}: ${selector} ${property}`);
      }
      // The header line is never clipped: what it shows is what the header rule kept.
      assert.notEqual(parsed.style('.header-left', 'overflow'), 'hidden', name);
      assert.equal(parsed.style('.header-left', 'text-overflow'), '', name);
    } finally {
      parsed.close();
    }
  }
});

test('escapeHtml turns a value into text and escapes all but the apostrophe', () => {
  const cases = [
    ['a&b<c>d"e\'f', 'a&amp;b&lt;c&gt;d&quot;e\'f'],
    ['&lt;', '&amp;lt;'],
    [12, '12'],
    [null, 'null'],
  ];
  for (const [value, expected] of cases) assert.equal(escapeHtml(value), expected, String(value));
});

test('hostile lines stay text on the page', () => {
  const hostile = ['<script>alert(1)</script>', '</div></section><section class="page">', '&lt;b&gt;', '<!--', '"><img src=x>'];
  const parsed = parse(buildPrintHtml(model([hostile, ['</section>']]), {}));
  try {
    assert.equal(parsed.scripts, 0);
    assert.deepEqual(
      parsed.pages.map((page) => page.lines),
      [hostile, ['</section>']],
    );
  } finally {
    parsed.close();
  }
});

test('options settle to their defaults and the header line is on every page', () => {
  const twelvePages = Array.from({ length: 12 }, (_, index) => [`line ${index + 1}`]);
  const cases = [
    {
      name: 'defaults: header text of the model, page numbers drawn',
      model: model([['x'], ['y']]),
      options: undefined,
      headers: ['Foo V1.0 程序鉴别材料', 'Foo V1.0 程序鉴别材料'],
      numbers: ['1', '2'],
    },
    {
      name: 'null options count as absent',
      model: model([['x']]),
      options: { title: null, headerLeft: null, pageNumberEnabled: null, tabWidth: null },
      headers: ['Foo V1.0 程序鉴别材料'],
      numbers: ['1'],
    },
    {
      name: 'page numbers switched off keep the header line',
      model: model([['x'], ['y']]),
      options: { pageNumberEnabled: false, headerLeft: 'Foo V1.0' },
      headers: ['Foo V1.0', 'Foo V1.0'],
      numbers: [null, null],
    },
    {
      name: 'header switched off in the model: name and version alone',
      model: model([['x']], { header: { enabled: false, softwareName: 'Foo', softwareVersion: 'V1.0' } }),
      options: {},
      headers: ['Foo V1.0'],
      numbers: ['1'],
    },
    {
      name: 'blank name and version: an empty header text',
      model: model([['x']], { header: { enabled: false, softwareName: ' ', softwareVersion: '' } }),
      options: {},
      headers: [''],
      numbers: ['1'],
    },
    {
      name: 'page 12 is numbered 12',
      model: model(twelvePages),
      options: {},
      headers: Array(12).fill('Foo V1.0 程序鉴别材料'),
      numbers: twelvePages.map((_, index) => String(index + 1)),
    },
  ];
  for (const { name, model: pageModel, options, headers, numbers } of cases) {
    const parsed = parse(buildPrintHtml(pageModel, options));
    try {
      assert.deepEqual(parsed.pages.map((page) => page.header), headers, name);
      assert.deepEqual(parsed.pages.map((page) => page.number), numbers, name);
    } finally {
      parsed.close();
    }
  }
});

test('the print page shows the header text the Word header shows: whole where it fits, else cut alike', () => {
  const cases = [
    // [name, header on, page numbers on, pages, shown whole]
    ['智能'.repeat(5), true, true, 3, true],
    ['智能'.repeat(15), true, true, 60, true],
    ['智能'.repeat(20), true, true, 60, false],
    ['智能'.repeat(20), true, false, 60, false],
    ['智能'.repeat(30), false, true, 9, false],
    ['W'.repeat(90), true, true, 120, false],
    ['学生管理系统——移动版', true, true, 60, true],
    ['学生管理系统' + '—'.repeat(20) + '移动版', true, true, 60, true],
    ['学生管理系统' + '—'.repeat(30) + '移动版', true, true, 60, false],
    ['Жук'.repeat(11), true, true, 60, true],
    ['Жук'.repeat(12), true, true, 60, false],
  ];
  for (const [softwareName, headerEnabled, pageNumberEnabled, pages, whole] of cases) {
    const header = { headerEnabled, softwareName, softwareVersion: 'V1.0', pageNumberEnabled };
    const pageModel = paginate(Array(pages).fill('x'), { ...header, linesPerPage: 1 });
    const parsed = parse(buildPrintHtml(pageModel, { headerLeft: headerText(header), pageNumberEnabled }));
    try {
      const wordText = wordHeaderText({ ...pageModel.header, pageCount: pageModel.pageCount });
      const name = `${softwareName.length} characters, ${pages} pages`;
      assert.equal(parsed.pages[0].header, wordText, name);
      assert.equal(parsed.pages[0].header === headerText(header), whole, name);
      if (!whole) assert.ok(wordText.endsWith('…'), name);
    } finally {
      parsed.close();
    }
  }
});

const wordHeaderText = (settings) =>
  [...buildHeaderXml(settings).matchAll(/<w:t xml:space="preserve">([^<]*)<\/w:t>/g)]
    .map((m) => m[1].replace(/&(amp|lt|gt|quot|apos);/g, (_, e) => ({ amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" })[e]))
    .join('');

test('both headers draw a pasted name on one line: breaks as spaces, control characters left out', () => {
  const cases = [
    // [software name, version, the header line both outputs show]
    ['Foo\tBar', 'V1.0', 'Foo Bar V1.0 程序鉴别材料'],
    ['Foo\r\nBar\n', '\tV1.0', 'Foo Bar   V1.0 程序鉴别材料'],
    ['Foo\u2028Bar\u0085', 'V1\u000b0', 'Foo Bar  V1 0 程序鉴别材料'],
    ['a\u0001b\u007fc\u009fd\ud800', 'V\u00001', 'abcd V1 程序鉴别材料'],
    // Zero-width format characters take no room on the line.
    ['a\u200f'.repeat(22), 'V1.0', `${'a\u200f'.repeat(22)} V1.0 程序鉴别材料`],
    ['\u2060'.repeat(200) + 'Foo', 'V1.0', `${'\u2060'.repeat(200)}Foo V1.0 程序鉴别材料`],
  ];
  for (const [softwareName, softwareVersion, shown] of cases) {
    const header = { headerEnabled: true, softwareName, softwareVersion, pageNumberEnabled: true };
    const pageModel = paginate(['x', 'y'], { ...header, linesPerPage: 1 });
    const parsed = parse(buildPrintHtml(pageModel, { headerLeft: headerText(header), pageNumberEnabled: true }));
    try {
      const name = JSON.stringify(softwareName);
      assert.equal(parsed.pages[0].header, shown, name);
      assert.equal(wordHeaderText({ ...pageModel.header, pageCount: pageModel.pageCount }), shown, name);
    } finally {
      parsed.close();
    }
  }
});

const printedTextWidth = (146.5 * 72) / 25.4;
const scaleTo = (room, width) => `transform: scaleX(${Math.floor((room / width) * 1000) / 1000})`;

// A measure as a face draws: the texts of `measured` at their width, any other text at
// `advance` points a character, 'W' at `advanceOfW` and '汉' at `cjkAdvance`. Every call
// is kept in `asked`.
function faceMeasure(measured, asked, advance, { advanceOfW = advance, cjkAdvance = 2 * advance } = {}) {
  const advanceOf = (character) => ({ W: advanceOfW, 汉: cjkAdvance })[character] ?? advance;
  return (texts, sizePt) => {
    asked.push([sizePt, texts]);
    return texts.map((text) => measured.get(text) ?? [...text].reduce((sum, character) => sum + advanceOf(character), 0));
  };
}

test('lines and a header that the page measures wider than their room are narrowed to fit it, the rest left alone', () => {
  const numberRoom = printedTextWidth - (8 * 72) / 25.4;
  // The measure is asked for each code line at the model's size and for the header text
  // and the last page number at the header's size.
  const measured = new Map([['wide ж', 500], ['fits ж', printedTextWidth], ['Wide header', 460], ['Header', 100], ['12', 10]]);
  const asked = [];
  const measureTextWidths = faceMeasure(measured, asked, 4);
  const cases = [
    // [header text, page numbers on, styles of the code lines, style of the header text]
    ['Header', true, [`width: max-content; ${scaleTo(printedTextWidth, 500)}`, null, null], null],
    ['Wide header', true, null, scaleTo(numberRoom - 10, 460)],
    ['Wide header', false, null, scaleTo(printedTextWidth, 460)],
  ];
  const pages = [['wide ж', 'fits ж', 'short'], ...Array.from({ length: 11 }, () => ['short ж'])];
  for (const [headerLeft, pageNumberEnabled, lineStyles, headerStyle] of cases) {
    asked.length = 0;
    const parsed = parse(buildPrintHtml(model(pages, { fontSizePt: 7 }), { headerLeft, pageNumberEnabled, measureTextWidths }));
    try {
      assert.deepEqual(asked.at(-1), [9, [headerLeft, '12']]);
      if (lineStyles) assert.deepEqual(parsed.lineStyles.slice(0, 3), lineStyles, headerLeft);
      assert.ok(parsed.lineStyles.slice(3).every((style) => style === null));
      assert.deepEqual(new Set(parsed.headerStyles), new Set([headerStyle]), `${headerLeft}, numbers ${pageNumberEnabled}`);
      assert.equal(parsed.pages[0].lines[0], 'wide ж', 'a narrowed line keeps its text');
    } finally {
      parsed.close();
    }
  }
  // Without a measure nothing is narrowed.
  const parsed = parse(buildPrintHtml(model(pages), { headerLeft: 'Wide header' }));
  try {
    assert.ok(parsed.lineStyles.every((style) => style === null) && parsed.headerStyles.every((style) => style === null));
  } finally {
    parsed.close();
  }
});

test('a line is laid out whole only where its characters drawn alone could reach its room or may be shaped', () => {
  const fullW = 'W'.repeat(89);
  const ideographs = '汉'.repeat(44);
  const lines = ['wide ж', fullW, 'short', '\tx = 1;', ideographs];
  const shown = ['wide ж', fullW, 'short', '    x = 1;', ideographs];
  const measured = new Map([['wide ж', 500]]);
  const narrowed = (width) => `width: max-content; ${scaleTo(printedTextWidth, width)}`;
  const cases = [
    // 89 × 4 pt and 44 × 8 pt fit the 415 pt room: only the Cyrillic line is laid out.
    { name: 'monospaced, every line fits', advance: 4, measuredLines: ['wide ж'], styles: [narrowed(500), null, null, null, null] },
    // 'W' at 6 pt: ASCII may be kerned, so every line with ASCII is laid out.
    {
      name: 'proportional ASCII',
      advance: 4,
      face: { advanceOfW: 6 },
      measuredLines: shown.slice(0, 4),
      styles: [narrowed(500), narrowed(89 * 6), null, null, null],
    },
    // 89 × 5 pt = 445 pt and 44 × 10 pt = 440 pt overflow the room.
    {
      name: 'monospaced, the longest lines overflow',
      advance: 5,
      measuredLines: ['wide ж', fullW, ideographs],
      styles: [narrowed(500), narrowed(89 * 5), null, null, narrowed(440)],
    },
    // Half a point inside the room by their characters alone: laid out, as the layout's
    // rounding may tip them over.
    {
      name: 'at the room to within rounding',
      advance: (printedTextWidth - 0.5) / 89,
      face: { cjkAdvance: (printedTextWidth - 0.5) / 44 },
      measuredLines: ['wide ж', fullW, ideographs],
      styles: [narrowed(500), null, null, null, null],
    },
  ];
  for (const { name, advance, face, measuredLines, styles } of cases) {
    const asked = [];
    const measureTextWidths = faceMeasure(measured, asked, advance, face);
    const parsed = parse(buildPrintHtml(model([lines], { fontSizePt: 7 }), { headerLeft: 'Header', measureTextWidths }));
    try {
      const codeCalls = asked.filter(([sizePt]) => sizePt === 7);
      assert.deepEqual(codeCalls.at(-1)[1], measuredLines, name);
      assert.deepEqual(parsed.lineStyles, styles, name);
      assert.deepEqual(parsed.pages[0].lines, shown, name);
    } finally {
      parsed.close();
    }
  }
});

test('lines are expanded and cut to the model capacity', () => {
  const letters = 'a'.repeat(120);
  const cases = [
    { name: 'over-wide line at 6.5 pt', line: letters, changes: { fontSizePt: 6.5, capacityUnits: 110 }, expected: `${'a'.repeat(109)}…` },
    { name: 'exactly at capacity', line: 'b'.repeat(110), changes: { fontSizePt: 6.5, capacityUnits: 110 }, expected: 'b'.repeat(110) },
    { name: 'a TAB is four spaces before measuring', line: `\t${'c'.repeat(87)}`, changes: { capacityUnits: 89 }, expected: `    ${'c'.repeat(84)}…` },
    { name: 'a custom tab width', line: '\tx', options: { tabWidth: 2 }, changes: {}, expected: '  x' },
    { name: 'capacity 0 leaves lines uncut', line: letters, changes: { capacityUnits: 0 }, expected: letters },
    { name: 'wide characters count twice', line: '汉'.repeat(50), changes: { capacityUnits: 89 }, expected: `${'汉'.repeat(44)}…` },
  ];
  for (const { name, line, changes, options, expected } of cases) {
    const parsed = parse(buildPrintHtml(model([[line]], changes), options));
    try {
      assert.deepEqual(parsed.pages[0].lines, [expected], name);
    } finally {
      parsed.close();
    }
  }
});

test('pages longer than the printed box get a tighter pitch so that no line is hidden', () => {
  const printedRoomPt = (280 * 72) / 25.4;
  const cases = [
    { linesPerPage: 1, pitch: 15.6 },
    { linesPerPage: 50, pitch: 15.6 },
    { linesPerPage: 51, pitch: null },
    { linesPerPage: 120, pitch: null },
  ];
  for (const { linesPerPage, pitch } of cases) {
    const lines = Array.from({ length: linesPerPage * 2 - 1 }, (_, index) => `line ${index}`);
    const pageModel = paginate(lines, { linesPerPage });
    const found = printLinePitchPt(pageModel);
    if (pitch !== null) {
      assert.equal(found, pitch, `${linesPerPage} lines`);
    } else {
      assert.ok(found < 15.6, `${linesPerPage} lines tighten`);
      assert.ok(found * linesPerPage <= printedRoomPt, `${linesPerPage} lines all inside the box`);
      assert.ok((found + 0.01) * linesPerPage > printedRoomPt - 1, `${linesPerPage} lines no tighter than needed`);
      const parsed = parse(buildPrintHtml(pageModel, {}));
      try {
        assert.equal(parsed.style('.line', 'height'), `${found}pt`, `${linesPerPage} lines styled`);
      } finally {
        parsed.close();
      }
    }
  }
});
