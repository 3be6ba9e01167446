import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  sanitizeFileName,
  defaultDocumentName,
  filterXmlChars,
  escapeXml,
  expandTabs,
  buildParagraph,
  buildDocumentXml,
  headerText,
  buildHeaderXml,
} from '../../../web/writers/index.js';
import { lineUnits, paginate } from '../../../web/engine/layout.js';
import { templateParts } from '../../../web/writers/docx-template-parts.js';

const han = (count) => '汉'.repeat(count);
const lines = (count) => Array.from({ length: count }, (_, i) => `line ${i + 1}`);

/** Text of every w:t element, entities left as written. */
const textsOf = (xml) => [...xml.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)].map((m) => m[1]);
const unescape = (text) =>
  text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'").replace(/&amp;/g, '&');

const TEMPLATE_DOCUMENT =
  '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n' +
  '<w:document xmlns:w="urn:w" xmlns:r="urn:r" mc:Ignorable="w14 wp14"><w:body>' +
  '<w:p><w:bookmarkStart w:id="0" w:name="_GoBack"/><w:bookmarkEnd w:id="0"/></w:p>' +
  '<w:sectPr w:rsidR="1"><w:pgMar w:top="567" w:header="851" w:footer="992"/></w:sectPr>' +
  '</w:body></w:document>';

test('output file name joins trimmed name and version and replaces what a file name may not hold', () => {
  const cases = [
    [{ softwareName: 'Foo', softwareVersion: 'V1.0' }, 'FooV1.0程序鉴别材料.docx'],
    [{ softwareName: '  Foo\u3000', softwareVersion: '\tV1.0 ' }, 'FooV1.0程序鉴别材料.docx'],
    [{ softwareName: 'a/b', softwareVersion: '1:0' }, 'a_b1_0程序鉴别材料.docx'],
    [{ softwareName: 'a\tb\nc', softwareVersion: '1' }, 'a_b_c1程序鉴别材料.docx'],
    [{ softwareName: '<>:"/\\|?*', softwareVersion: 'v' }, '_________v程序鉴别材料.docx'],
    [{ softwareName: '..Foo', softwareVersion: '2' }, 'Foo2程序鉴别材料.docx'],
    [{ softwareName: 'A\u007fB', softwareVersion: '1' }, 'A\u007fB1程序鉴别材料.docx'],
    [{ softwareName: '', softwareVersion: 'V1' }, 'code.docx'],
    [{ softwareName: 'Foo', softwareVersion: ' \u3000 ' }, 'code.docx'],
    [{ softwareName: 'Foo' }, 'code.docx'],
    [{}, 'code.docx'],
  ];
  for (const [options, expected] of cases) {
    assert.equal(defaultDocumentName(options), expected, JSON.stringify(options));
  }
});

test('sanitizeFileName strips leading and trailing dots and spaces and falls back when nothing is left', () => {
  const cases = [
    ['. .name. .', undefined, 'name'],
    ['  x.docx  ', undefined, 'x.docx'],
    ['...', undefined, 'code.docx'],
    [' . ', 'other.docx', 'other.docx'],
    ['\u0001', undefined, '_'],
    ['\u3000x\u3000', undefined, '\u3000x\u3000'],
  ];
  for (const [text, fallback, expected] of cases) {
    assert.equal(sanitizeFileName(text, fallback), expected, JSON.stringify(text));
  }
});

test('filterXmlChars keeps exactly what XML 1.0 can carry', () => {
  const cases = [
    ['a\u0001b\u000cc\uffffd', 'abcd'],
    ['\t\n\r', '\t\n\r'],
    ['\u0000\u0008\u000b\u001f', ''],
    ['\ud7ff\ue000\ufffd', '\ud7ff\ue000\ufffd'],
    ['\ufffe', ''],
    ['x\ud800y', 'xy'],
    ['x\udfffy', 'xy'],
    ['\udc00\ud800', ''],
    ['😀\u{10ffff}', '😀\u{10ffff}'],
    ['汉字', '汉字'],
  ];
  for (const [text, expected] of cases) {
    assert.equal(filterXmlChars(text), expected, JSON.stringify(text));
  }
});

test('escapeXml replaces the five special characters, the ampersand only once', () => {
  const cases = [
    ['&<>"\'', '&amp;&lt;&gt;&quot;&apos;'],
    ['&lt;', '&amp;lt;'],
    ['a && b', 'a &amp;&amp; b'],
    ['plain 汉字', 'plain 汉字'],
  ];
  for (const [text, expected] of cases) assert.equal(escapeXml(text), expected);
});

test('expandTabs puts exactly tab-width spaces for each TAB, without tab stops', () => {
  const cases = [
    ['a\tb', undefined, 'a    b'],
    ['a\tb', 2, 'a  b'],
    ['abc\t\td', 4, 'abc        d'],
    ['\t', 0, ''],
  ];
  for (const [text, width, expected] of cases) assert.equal(expandTabs(text, width), expected);
  assert.equal(lineUnits(expandTabs('abc\tx')), lineUnits('abc\tx'));
});

test('a paragraph expands tabs, filters, fits and escapes its line, in that order', () => {
  const cases = [
    ['a\tb', {}, 'a    b'],
    ['\u0001<tag attr="v">&amp;</tag>\uffff', {}, '&lt;tag attr=&quot;v&quot;&gt;&amp;amp;&lt;/tag&gt;'],
    // Fitting counts the expanded tab and the escaping comes last, so "&" costs one unit.
    ['\t'.repeat(3) + '&'.repeat(10), { capacityUnits: 10 }, '         …'],
    ['&'.repeat(12), { capacityUnits: 10 }, '&amp;'.repeat(9) + '…'],
    // Dropped characters take no room: the line fits once they are gone.
    ['\u0002'.repeat(20) + 'x'.repeat(10), { capacityUnits: 10 }, 'x'.repeat(10)],
    ['x'.repeat(120), { capacityUnits: 110 }, 'x'.repeat(109) + '…'],
    [han(60), { capacityUnits: 110 }, han(54) + '…'],
    ['x'.repeat(120), { capacityUnits: 110, overflowStrategy: 'wrap' }, 'x'.repeat(120)],
    [han(60), { capacityUnits: 110, overflowStrategy: 'wrap' }, han(60)],
    ['x'.repeat(120), { capacityUnits: 0 }, 'x'.repeat(120)],
    ['x'.repeat(89), { capacityUnits: 89 }, 'x'.repeat(89)],
    ['', {}, ''],
  ];
  for (const [line, options, expected] of cases) {
    assert.deepEqual(textsOf(buildParagraph(line, options)), [expected], JSON.stringify([line, options]));
  }
});

test('a paragraph carries its exact line, fonts and size directly', () => {
  const sizes = [[undefined, 16], [8, 16], [7.5, 15], [7, 14], [6.5, 13]];
  for (const [fontSizePt, halfPoints] of sizes) {
    const rPr =
      '<w:rPr><w:rFonts w:ascii="Consolas" w:hAnsi="Consolas" w:eastAsia="宋体" w:cs="Consolas"/>' +
      `<w:sz w:val="${halfPoints}"/><w:szCs w:val="${halfPoints}"/></w:rPr>`;
    assert.equal(
      buildParagraph('x', { fontSizePt }),
      '<w:p><w:pPr><w:widowControl w:val="0"/><w:spacing w:before="0" w:after="0" w:line="312" w:lineRule="exact"/>' +
        `${rPr}</w:pPr><w:r>${rPr}<w:t xml:space="preserve">x</w:t></w:r></w:p>`,
    );
  }
  const withBreak = buildParagraph('x', { pageBreakAfter: true });
  assert.ok(withBreak.endsWith('</w:t></w:r><w:r><w:br w:type="page"/></w:r></w:p>'));
  assert.equal(buildParagraph('', {}).replace('<w:t xml:space="preserve"></w:t>', '<w:t xml:space="preserve">x</w:t>'), buildParagraph('x', {}));
});

test('a line that its faces could draw wider than the text width gets its run scaled, its text unchanged', () => {
  const fill = (unit, units) => unit.repeat(Math.floor(units / lineUnits(unit)));
  // [line, size in points, character scale of its run or null for none]
  const cases = [
    [fill('W', 89), 8, null],
    [`${han(44)}W`, 8, null],
    [fill('x', 110), 6.5, null],
    [fill('ж', 89), 8, 58], // 415.3 pt of room for 89 em at 8 pt
    [fill('─', 89), 8, 58],
    [fill('·', 89), 8, 58],
    [`${fill('a', 83)}${'—'.repeat(6)}`, 8, null], // 413.2 pt
    [`${fill('a', 82)}${'—'.repeat(7)}`, 8, 99], // 416.8 pt
    [`${fill('a', 74)}${'—'.repeat(15)}`, 8, 93],
    [fill('😀', 88), 8, 58], // pictographs taken at 2 em
    [fill('ж', 110), 6.5, 58],
  ];
  for (const [line, fontSizePt, scale] of cases) {
    const xml = buildParagraph(line, { fontSizePt, capacityUnits: 110 });
    const name = `${[...line].length} × ${[...line][0]} at ${fontSizePt} pt`;
    const [, markRPr, runRPr] = /<w:pPr>.*?(<w:rPr>.*?<\/w:rPr>)<\/w:pPr><w:r>(<w:rPr>.*?<\/w:rPr>)/.exec(xml);
    assert.deepEqual(textsOf(xml), [line], name);
    assert.equal(runRPr.match(/<w:w w:val="(\d+)"\/>/)?.[1] ?? null, scale === null ? null : String(scale), name);
    if (scale !== null) assert.match(runRPr, /w:cs="(?:Consolas|Symbola)"\/><w:w w:val="\d+"\/><w:sz /, name);
    assert.doesNotMatch(markRPr, /<w:w /, name);
  }
});

test('the document part keeps the template prefix and section, with one paragraph per line', () => {
  const cases = [
    { count: 120, breaksAfter: [50, 100] },
    { count: 50, breaksAfter: [] },
    { count: 51, breaksAfter: [50] },
    { count: 1, breaksAfter: [] },
  ];
  for (const { count, breaksAfter } of cases) {
    const model = paginate(lines(count));
    const xml = buildDocumentXml(TEMPLATE_DOCUMENT, model, {});
    const paragraphs = xml.match(/<w:p>.*?<\/w:p>/g);
    assert.equal(paragraphs.length, count);
    assert.deepEqual(textsOf(xml), lines(count));
    const breaks = paragraphs.flatMap((p, i) => (p.includes('<w:br w:type="page"/>') ? [i + 1] : []));
    assert.deepEqual(breaks, breaksAfter, `${count} lines`);
    assert.ok(
      xml.startsWith(
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n' +
          '<w:document xmlns:w="urn:w" xmlns:r="urn:r" mc:Ignorable="w14 wp14"><w:body><w:p>',
      ),
    );
    assert.ok(!xml.includes('_GoBack'), 'the placeholder paragraph is dropped');
    assert.ok(
      xml.endsWith(
        '<w:sectPr w:rsidR="1"><w:pgMar w:top="567" w:header="284" w:footer="992"/></w:sectPr></w:body></w:document>',
      ),
    );
  }
});

test('the section properties get the header reference as their first child only with a header id', () => {
  const model = paginate(lines(3));
  const withHeader = buildDocumentXml(TEMPLATE_DOCUMENT, model, { headerRid: 'rId11' });
  assert.ok(
    withHeader.includes(
      '<w:sectPr w:rsidR="1"><w:headerReference w:type="default" r:id="rId11"/><w:pgMar w:top="567" w:header="284"',
    ),
  );
  const without = buildDocumentXml(TEMPLATE_DOCUMENT, model, {});
  assert.ok(!without.includes('headerReference'));
  assert.ok(without.includes('w:header="284"'));
});

test('the document part fits lines to the model and honours the wrap strategy and tab width', () => {
  const model = paginate(['a\tb', 'x'.repeat(200)]);
  assert.equal(model.fontSizePt, 6.5);
  const fitted = textsOf(buildDocumentXml(TEMPLATE_DOCUMENT, model, {}));
  assert.deepEqual(fitted, ['a    b', 'x'.repeat(109) + '…']);
  const wrapped = textsOf(buildDocumentXml(TEMPLATE_DOCUMENT, model, { overflowStrategy: 'wrap', tabWidth: 2 }));
  assert.deepEqual(wrapped, ['a  b', 'x'.repeat(200)]);
  assert.ok(buildDocumentXml(TEMPLATE_DOCUMENT, model, {}).includes('<w:sz w:val="13"/><w:szCs w:val="13"/>'));
});

test('a template without its document element or section properties is refused', () => {
  const model = paginate(lines(1));
  const cases = [
    ['<?xml version="1.0"?><w:body><w:sectPr></w:sectPr></w:body>', 'template document.xml is missing w:document'],
    ['<w:document><w:body><w:p/></w:body></w:document>', 'template document.xml is missing w:sectPr'],
    ['<w:document><w:body><w:sectPrChange></w:sectPrChange></w:body></w:document>', 'template document.xml is missing w:sectPr'],
    ['<w:document><w:body><w:sectPr w:rsidR="1"></w:body></w:document>', 'template document.xml is missing w:sectPr'],
  ];
  for (const [template, message] of cases) {
    assert.throws(() => buildDocumentXml(template, model, {}), { message });
  }
});

test('header text joins the untrimmed name and version and adds the fixed words when the header is on', () => {
  const cases = [
    [{ softwareName: 'Foo', softwareVersion: 'V1.0', headerEnabled: true }, 'Foo V1.0 程序鉴别材料'],
    [{ softwareName: 'Foo', softwareVersion: 'V1.0', headerEnabled: false }, 'Foo V1.0'],
    [{ softwareName: 'Foo', softwareVersion: '  ', headerEnabled: true }, 'Foo 程序鉴别材料'],
    [{ softwareName: ' ', softwareVersion: '\u3000', headerEnabled: true }, '程序鉴别材料'],
    [{ headerEnabled: true }, '程序鉴别材料'],
    [{ softwareName: '', softwareVersion: '', headerEnabled: false }, ''],
    [{ softwareName: 'Foo ', softwareVersion: 'V1', headerEnabled: false }, 'Foo  V1'],
    [{ softwareVersion: 'V1' }, 'V1'],
  ];
  for (const [input, expected] of cases) assert.equal(headerText(input), expected, JSON.stringify(input));
});

test('the header part holds the text run and the page-number run as switched', () => {
  const cases = [
    [{ enabled: false, softwareName: 'Foo', softwareVersion: 'V1.0', pageNumberEnabled: true }, ['Foo V1.0', '1'], true],
    [{ enabled: false, softwareName: '', softwareVersion: ' ', pageNumberEnabled: true }, ['1'], true],
    [{ enabled: true, softwareName: 'Foo', softwareVersion: 'V1.0', pageNumberEnabled: false }, ['Foo V1.0 程序鉴别材料'], false],
    [{ enabled: true, softwareName: 'R&D', softwareVersion: '<1>', pageNumberEnabled: false }, ['R&amp;D &lt;1&gt; 程序鉴别材料'], false],
    [{ enabled: true, softwareName: 'a\u0001b\ud800', softwareVersion: '2', pageNumberEnabled: false }, ['ab 2 程序鉴别材料'], false],
    [{ enabled: false, softwareName: '', softwareVersion: '', pageNumberEnabled: false }, [], false],
  ];
  for (const [settings, texts, pageField] of cases) {
    const xml = buildHeaderXml(settings);
    assert.ok(xml.startsWith('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:hdr xmlns:w="'));
    assert.ok(xml.includes('<w:pPr><w:tabs><w:tab w:val="right" w:pos="8306"/></w:tabs></w:pPr>'));
    assert.ok(!xml.includes('w:pStyle'), 'the header paragraph names no style');
    assert.deepEqual(textsOf(xml), texts, JSON.stringify(settings));
    assert.equal(xml.includes('<w:instrText xml:space="preserve"> PAGE </w:instrText>'), pageField);
    assert.equal(xml.split('\n').length, 2, 'declaration and one line');
  }
  // Every run of the PAGE field carries the header's run properties.
  const rPr9 =
    '<w:rPr><w:rFonts w:ascii="Consolas" w:hAnsi="Consolas" w:eastAsia="宋体" w:cs="Consolas"/>' +
    '<w:sz w:val="18"/><w:szCs w:val="18"/></w:rPr>';
  const runs = buildHeaderXml({ pageNumberEnabled: true }).match(/<\/w:pPr>(.*)<\/w:p>/)[1].match(/<w:r>.*?<\/w:r>/g);
  assert.ok(runs.every((run) => run.startsWith(`<w:r>${rPr9}`)), 'each run has the header size');
  assert.equal(runs.length, 6, 'the tab, the field characters, the instruction and the result run apart');
  assert.equal(
    runs.map((run) => run.slice(`<w:r>${rPr9}`.length, -'</w:r>'.length)).join(''),
    '<w:tab/><w:fldChar w:fldCharType="begin"/><w:instrText xml:space="preserve"> PAGE </w:instrText>' +
      '<w:fldChar w:fldCharType="separate"/><w:t>1</w:t><w:fldChar w:fldCharType="end"/>',
  );
});

test('the header part cuts its text only where it would not fit beside the page number', () => {
  const cases = [
    // [name, page numbers on, page count, text of the header part]
    [han(30), true, 60, `${han(30)} V1.0 程序鉴别材料`],
    [han(40), true, 60, `${han(40)} V…`],
    [han(40), false, 60, `${han(40)} V1.0 程…`],
    [han(33), true, 60, `${han(33)} V1.0 程序鉴别材料`],
    [han(33), true, 100000, `${han(33)} V1.0 程序鉴…`],
    ['R&D', true, 1, 'R&amp;D V1.0 程序鉴别材料'],
  ];
  for (const [name, pageNumberEnabled, pageCount, expected] of cases) {
    const xml = buildHeaderXml({ enabled: true, softwareName: name, softwareVersion: 'V1.0', pageNumberEnabled, pageCount });
    assert.equal(textsOf(xml)[0], expected, `${name.length} characters, ${pageCount} pages`);
  }
});

test('above 50 lines a page every code line gets the exact height that fits the page, without a line grid', () => {
  const template = new Map(templateParts).get('word/document.xml');
  const templateGrid = '<w:docGrid w:type="lines" w:linePitch="312"/>';
  assert.ok(template.includes(templateGrid));
  const cases = [
    // [lines a page, lines, height in twips]
    [50, 120, 312],
    [60, 40, 312],
    [51, 120, 307],
    [60, 130, 261],
    [70, 140, 224],
    [200, 450, 78],
  ];
  for (const [linesPerPage, count, pitch] of cases) {
    const model = paginate(lines(count), { linesPerPage });
    const xml = buildDocumentXml(template, model, {});
    const heights = new Set([...xml.matchAll(/<w:spacing [^>]*w:line="(\d+)" w:lineRule="exact"\/>/g)].map((m) => Number(m[1])));
    assert.deepEqual([...heights], [pitch], `${linesPerPage} lines a page`);
    const longest = Math.min(linesPerPage, count);
    if (pitch === 312) {
      // The markup of a page that fits at the full pitch is that of every 50-line page.
      assert.ok(xml.includes(templateGrid));
      const paragraphs = model.pages.flatMap((page) =>
        page.lines.map((line, i) =>
          buildParagraph(line, { fontSizePt: 8, capacityUnits: 89, pageBreakAfter: page.number !== model.pageCount && i === page.lines.length - 1 }),
        ),
      );
      assert.ok(xml.includes(`<w:body>${paragraphs.join('')}<w:sectPr`), `${linesPerPage} lines a page`);
    } else {
      assert.ok(pitch * longest <= 15704 && (pitch + 1) * longest > 15704, `${pitch} twips is the tightest whole height`);
      assert.ok(!xml.includes('w:type="lines"'));
      assert.ok(xml.includes(`<w:docGrid w:linePitch="${pitch}"/></w:sectPr>`), `${linesPerPage} lines a page`);
    }
  }
});
