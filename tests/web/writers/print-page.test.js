import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Window } from 'happy-dom';
import { paginate } from '../../../web/engine/layout.js';
import { buildPrintHtml, escapeHtml, printLinePitchPt } from '../../../web/writers/print-page.js';
import { buildHeaderXml, headerText } from '../../../web/writers/docx-markup.js';

const goldenStyle = (fontSize, pitch = '15.6') => `  @page { size: A4 portrait; margin: 0; }
  html, body { margin: 0; padding: 0; background: #fff; }
  body { font-family: 'Consolas', 'Courier New', 'SimSun', '宋体', 'Songti SC', 'Noto Sans Mono CJK SC', monospace; }
  .page {
    position: relative;
    box-sizing: border-box;
    width: 210mm;
    height: 297mm;
    overflow: hidden;
    background: #fff;
    page-break-after: always;
    break-after: page;
  }
  .page:last-child { page-break-after: auto; break-after: auto; }
  .page-header {
    position: absolute;
    top: 5mm;
    left: 31.8mm;
    right: 31.7mm;
    display: flex;
    align-items: baseline;
    font-size: 9pt;
    line-height: 1.2;
    white-space: nowrap;
  }
  .header-left { overflow: hidden; text-overflow: ellipsis; }
  .page-number { margin-left: auto; padding-left: 8mm; }
  .code {
    position: absolute;
    top: 10mm;
    left: 31.8mm;
    right: 31.7mm;
    font-size: ${fontSize}pt;
    line-height: ${pitch}pt;
  }
  .line {
    height: ${pitch}pt;
    line-height: ${pitch}pt;
    white-space: pre;
    overflow: hidden;
  }
  @media screen {
    body { background: #e5e7eb; padding: 10mm 0; }
    .page { margin: 0 auto 10mm; box-shadow: 0 2px 8px rgba(0, 0, 0, 0.18); }
  }
  @media print {
    body { background: #fff; padding: 0; }
    .page { margin: 0; box-shadow: none; }
  }`;

const goldenDocument = (title, style, pages) =>
  `<!doctype html>\n<html lang="zh-CN">\n<head>\n<meta charset="utf-8">\n<title>${title}</title>\n<style>\n${style}\n</style>\n</head>\n<body>\n${pages}\n</body>\n</html>`;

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
  return {
    pages: [...parsed.querySelectorAll('section.page')].map((section) => ({
      header: section.querySelector('.header-left').textContent,
      number: section.querySelector('.page-number')?.textContent ?? null,
      lines: [...section.querySelectorAll('.code > .line')].map((line) => line.textContent),
    })),
    scripts: parsed.querySelectorAll('script').length,
    close: () => window.happyDOM.close(),
  };
}

test('the print document is exactly the agreed text', () => {
  const html = buildPrintHtml(model([['a\tb', '', "<&\">'"], ['  ']], { fontSizePt: 7.5, capacityUnits: 95 }), {
    title: 'Foo & "Bar"',
    headerLeft: 'Foo V1.0 程序鉴别材料',
  });
  const header = '<div class="page-header"><span class="header-left">Foo V1.0 程序鉴别材料</span>';
  const expected = goldenDocument(
    'Foo &amp; &quot;Bar&quot;',
    goldenStyle('7.5'),
    `<section class="page">${header}<span class="page-number">1</span></div><div class="code">` +
      '<div class="line">a    b</div><div class="line">&#160;</div><div class="line">&lt;&amp;&quot;&gt;\'</div></div></section>' +
      `<section class="page">${header}<span class="page-number">2</span></div><div class="code">` +
      '<div class="line">  </div></div></section>',
  );
  assert.equal(html, expected);
});

test('a model without pages gives a body of two line feeds', () => {
  const html = buildPrintHtml(model([], { totalLines: 0 }), {});
  assert.equal(html, goldenDocument('quirewise', goldenStyle('8'), ''));
  assert.match(html, /<body>\n\n<\/body>/);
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
  ];
  for (const [softwareName, headerEnabled, pageNumberEnabled, pages, whole] of cases) {
    const header = { headerEnabled, softwareName, softwareVersion: 'V1.0', pageNumberEnabled };
    const pageModel = paginate(Array(pages).fill('x'), { ...header, linesPerPage: 1 });
    const parsed = parse(buildPrintHtml(pageModel, { headerLeft: headerText(header), pageNumberEnabled }));
    try {
      const wordHeader = buildHeaderXml({ ...pageModel.header, pageCount: pageModel.pageCount });
      const [wordText] = [...wordHeader.matchAll(/<w:t xml:space="preserve">([^<]*)<\/w:t>/g)].map((m) => m[1]);
      const name = `${softwareName.length} characters, ${pages} pages`;
      assert.equal(parsed.pages[0].header, wordText, name);
      assert.equal(parsed.pages[0].header === headerText(header), whole, name);
      if (!whole) assert.ok(wordText.endsWith('…'), name);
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

test('the code block takes the model font size in its shortest form', () => {
  for (const size of [8, 7.5, 7, 6.5]) {
    const html = buildPrintHtml(model([['x']], { fontSizePt: size }), {});
    assert.ok(html.includes(`    font-size: ${size}pt;\n    line-height: 15.6pt;`), String(size));
    assert.equal(html.split('height: 297mm').length, 2, 'the page box height stands once');
    assert.equal(html.match(/@page\s*\{[^}]*\}/g).length, 1, 'one page rule');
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
      const html = buildPrintHtml(pageModel, {});
      assert.ok(html.includes(`    height: ${found}pt;\n    line-height: ${found}pt;`), `${linesPerPage} lines styled`);
    }
  }
});
