// What the two documents draw of a line: the widths the width rule counts against what
// the installed faces draw, the faces the Word document names, and the characters both
// documents leave out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Window } from 'happy-dom';
import { drawnWidthEm, fitHeaderText, headerFontSizePt, paginate, textWidthPt } from '../../../web/engine/layout.js';
import { buildParagraph, codeLineText, faceRuns, headerText } from '../../../web/writers/docx-markup.js';
import { buildPrintHtml } from '../../../web/writers/print-page.js';

const unescape = (text) => text.replace(/&(amp|lt|gt|quot|apos);/g, (_, e) => ({ amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" })[e]);
const wordTextOf = (xml) => [...xml.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)].map((m) => unescape(m[1])).join('');

// [character, ems LibreOffice draws it at beside other text with the Debian faces the
// setup installs (read back from its PDF)].
const DRAWN_WIDER = [
  ['\u2e3a', 2], // two-em dash, in the CJK monospace face
  ['\u2e3b', 3], // three-em dash
  ['\ufdfd', 4.14], // the bismillah ligature, in an Arabic face
  ['\u0bcc', 1.94], // a lone Tamil vowel sign au
  ['\u0dde', 1.78], // a lone Sinhala vowel sign au
];

test('a character the faces draw wider than an em counts at least what they draw, on code lines and in the header', () => {
  const pageNumbers = { pageNumberEnabled: true, pageCount: 60 };
  const headerRoomPt = textWidthPt - (8 * 72) / 25.4 - 2 * 0.55 * headerFontSizePt;
  for (const [character, drawnEm] of DRAWN_WIDER) {
    const where = `U+${character.codePointAt(0).toString(16)}`;
    assert.ok(drawnWidthEm(character) >= drawnEm, `${where}: counted ${drawnWidthEm(character)} em`);
    // A full line of 89 at 8 pt: the run's scale brings what is drawn inside the text width.
    const xml = buildParagraph(character.repeat(89), { fontSizePt: 8, capacityUnits: 89 });
    const scale = Number(/<w:w w:val="(\d+)"\/>/.exec(xml)[1]) / 100;
    assert.ok(89 * drawnEm * 8 * scale <= textWidthPt, `${where}: drawn ${89 * drawnEm * 8 * scale} pt at ${scale}`);
    // The header keeps only what the one header line holds beside the page number.
    const shown = fitHeaderText(headerText({ softwareName: character.repeat(60), softwareVersion: 'V1', headerEnabled: true }), pageNumbers);
    const kept = [...shown].filter((c) => c === character).length;
    assert.ok(kept > 0 && kept * drawnEm * headerFontSizePt <= headerRoomPt, `${where}: ${kept} kept in the header`);
  }
  // Characters the faces draw within their class keep the class's width.
  for (const [text, em] of [['a', 0.55], ['汉', 1], ['ж', 1], ['—', 1], ['─', 1], ['😀', 2], ['\u0301', 0]]) {
    assert.equal(drawnWidthEm(text), em, text);
  }
});

test('pictographs that the code face lacks get runs of the monochrome face, with the rest of their sequence', () => {
  const cases = [
    ['int a = 1;', [['int a = 1;', null]]],
    ['s = "😀";', [['s = "', null], ['😀', 'Symbola'], ['";', null]]],
    ['🌟🚀 go', [['🌟🚀', 'Symbola'], [' go', null]]],
    // A selector, a skin tone and a joined sequence stay in their pictograph's run.
    ['❤️👍🏽👨‍💻', [['❤️👍🏽👨‍💻', 'Symbola']]],
    ['🇨🇳汉', [['🇨🇳', 'Symbola'], ['汉', null]]],
    // Drawn by the code face itself: the sign, the arrow and the ideograph.
    ['© → 汉 ™', [['© → 汉 ™', null]]],
    ['\u200d\ufe0f', [['\u200d\ufe0f', null]]],
  ];
  for (const [text, runs] of cases) assert.deepEqual(faceRuns(text), runs, text);
  const xml = buildParagraph('a😀b', { fontSizePt: 8 });
  assert.deepEqual(
    [...xml.matchAll(/<w:r><w:rPr><w:rFonts w:ascii="([^"]+)" w:hAnsi="\1" w:eastAsia="([^"]+)" w:cs="\1"\/>/g)].map((m) => [m[1], m[2]]),
    [['Consolas', '宋体'], ['Symbola', 'Symbola'], ['Consolas', '宋体']],
  );
  assert.equal(wordTextOf(xml), 'a😀b');
});

test('both documents leave the same characters out of a line: every control character and what XML cannot carry', () => {
  // [line, what both documents draw]
  const cases = [
    ['esc\u001b[31mred\u001b[0m', 'esc[31mred[0m'],
    ['soh\u0001 bel\u0007 us\u001f nul\u0000', 'soh bel us nul'],
    ['ff\u000c vt\u000b bs\u0008', 'ff vt bs'],
    ['del\u007f', 'del'],
    ['nel\u0085 csi\u009b apc\u009f pad\u0080', 'nel csi apc pad'],
    ['lone \ud800 surrogate, \ufffe\uffff', 'lone  surrogate, '],
    ['tab\tkept as spaces', 'tab    kept as spaces'],
    // Not controls: drawn by both.
    ['nbsp\u00a0 sep\u2028\u2029 zwj\u200d 😀 \u00ad', 'nbsp\u00a0 sep\u2028\u2029 zwj\u200d 😀 \u00ad'],
    // A dropped character takes no room when the line is cut.
    [`${'\u001b'.repeat(30)}${'x'.repeat(89)}`, 'x'.repeat(89)],
  ];
  const lines = cases.map(([line]) => line);
  const model = paginate(lines);
  const window = new Window();
  const page = new window.DOMParser().parseFromString(buildPrintHtml(model), 'text/html');
  const printed = [...page.querySelectorAll('.code > .line')].map((line) => line.textContent);
  window.happyDOM.close();
  cases.forEach(([line, drawn], index) => {
    const where = JSON.stringify(line);
    assert.equal(codeLineText(line, { capacityUnits: model.capacityUnits }), drawn, where);
    assert.equal(wordTextOf(buildParagraph(line, { capacityUnits: model.capacityUnits })), drawn, `${where} in the Word document`);
    assert.equal(printed[index], drawn, `${where} on the print page`);
  });
});
