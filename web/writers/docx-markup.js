// WordprocessingML text of the main document part and of the page header, plus the
// rules shared with the print page and the window: the output file name, the header
// text, tab expansion and the text of a code line. Pure functions from values to text.

import {
  drawnWidthEm,
  fitHeaderText,
  fitLine,
  fullLinePitchTwips,
  headerFontSizePt,
  longestPageLength,
  textWidthPt,
  wordLinePitchTwips,
} from '../engine/layout.js';
import { pictographFace, pictographRanges } from '../generated/face-widths.js';

const WORD_MAIN_NS = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const RELATIONSHIPS_NS =
  'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

const HEADER_DISTANCE_TWIPS = 284;
const HEADER_TAB_POS_TWIPS = 8306;
const HEADER_SIZE_HALF_POINTS = headerFontSizePt * 2;
const DEFAULT_FONT_SIZE_PT = 8;
const DEFAULT_TAB_WIDTH = 4;
const MATERIAL_WORDS = '程序鉴别材料';
const DEFAULT_DOCUMENT_NAME = 'code.docx';
const RESERVED_FILE_NAME_CHARS = new Set(['<', '>', ':', '"', '/', '\\', '|', '?', '*']);

// String.prototype.trim removes exactly the white space this system trims by:
// U+0009-U+000D, U+0020, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000 and U+FEFF.
const trimmed = (value) => (value == null ? '' : String(value)).trim();

// --- file name -------------------------------------------------------------------

/** Replaces control and reserved characters by "_" and strips leading/trailing dots and spaces. */
export function sanitizeFileName(text, fallback = DEFAULT_DOCUMENT_NAME) {
  let out = '';
  for (const ch of String(text ?? '')) {
    out += ch.codePointAt(0) < 0x20 || RESERVED_FILE_NAME_CHARS.has(ch) ? '_' : ch;
  }
  out = out.replace(/^[. ]+/, '').replace(/[. ]+$/, '');
  return out === '' ? fallback : out;
}

/** File name of the Word document for a record with softwareName and softwareVersion. */
export function defaultDocumentName(options = {}) {
  const name = trimmed(options?.softwareName);
  const version = trimmed(options?.softwareVersion);
  if (name === '' || version === '') return DEFAULT_DOCUMENT_NAME;
  return sanitizeFileName(`${name}${version}${MATERIAL_WORDS}.docx`, DEFAULT_DOCUMENT_NAME);
}

// --- text filters ----------------------------------------------------------------

const isXmlChar = (cp) =>
  cp === 0x09 || cp === 0x0a || cp === 0x0d ||
  (cp >= 0x20 && cp <= 0xd7ff) ||
  (cp >= 0xe000 && cp <= 0xfffd) ||
  (cp >= 0x10000 && cp <= 0x10ffff);

// Any code point that XML 1.0 cannot carry; in a `u` pattern a lone surrogate is one too.
const NOT_XML_CHAR = /[^\t\n\r\x20-\ud7ff\ue000-\ufffd\u{10000}-\u{10ffff}]/u;

/** Drops every code point that XML 1.0 cannot carry (controls, lone surrogates, U+FFFE/F). */
export function filterXmlChars(text) {
  // Nearly every line has nothing to drop: one native search instead of a walk.
  if (!NOT_XML_CHAR.test(text)) return String(text);
  let out = '';
  // for..of yields a lone surrogate as a code point of its own, which isXmlChar refuses.
  for (const ch of String(text)) {
    if (isXmlChar(ch.codePointAt(0))) out += ch;
  }
  return out;
}

// Inside a line neither document draws a control character (C0, DEL or C1; a tab is
// expanded before) or a code point that XML cannot carry: the Word document and the
// print page leave out the same characters, so the PDF's text layer names none of them.
const UNDRAWN = /[\p{Cc}\p{Cs}\ufffe\uffff]/u;
const EVERY_UNDRAWN = new RegExp(UNDRAWN.source, 'gu');

/** The text without the characters that neither document draws inside a line. */
function dropUndrawnChars(text) {
  const line = String(text);
  return UNDRAWN.test(line) ? line.replace(EVERY_UNDRAWN, '') : line;
}

const XML_ENTITIES = [
  ['&', '&amp;'], // first, so the entities written below are not escaped again
  ['<', '&lt;'],
  ['>', '&gt;'],
  ['"', '&quot;'],
  ["'", '&apos;'],
];

const ESCAPED_XML_CHAR = /[&<>"']/;

export function escapeXml(text) {
  let out = String(text);
  if (!ESCAPED_XML_CHAR.test(out)) return out;
  for (const [ch, entity] of XML_ENTITIES) out = out.split(ch).join(entity);
  return out;
}

/** Every TAB becomes exactly tabWidth spaces; no tab stops. */
export function expandTabs(text, tabWidth = DEFAULT_TAB_WIDTH) {
  const line = String(text);
  if (!line.includes('\t')) return line;
  return line.split('\t').join(' '.repeat(tabWidth ?? DEFAULT_TAB_WIDTH));
}

/**
 * A code line as both documents draw it: tabs expanded, undrawn characters left out,
 * and cut to the layout's capacity (none when it is 0 or absent, or under "wrap").
 * @param {string} line
 * @param {{ capacityUnits?: number, tabWidth?: number, overflowStrategy?: string }} [options]
 */
export function codeLineText(line, options = {}) {
  const text = dropUndrawnChars(expandTabs(line, options.tabWidth ?? DEFAULT_TAB_WIDTH));
  const capacity = options.capacityUnits;
  if (capacity == null || capacity === 0 || options.overflowStrategy === 'wrap') return text;
  return fitLine(text, capacity, { strategy: 'truncate', tabWidth: DEFAULT_TAB_WIDTH }).line;
}

// --- paragraphs ------------------------------------------------------------------

const CODE_FONTS = { ascii: 'Consolas', hAnsi: 'Consolas', eastAsia: '宋体', cs: 'Consolas' };
const fontsOf = (face) => (face === null ? CODE_FONTS : { ascii: face, hAnsi: face, eastAsia: face, cs: face });

const buildRunProperties = (halfPoints, scalePercent, face) => {
  const fonts = fontsOf(face);
  return (
    `<w:rPr><w:rFonts w:ascii="${fonts.ascii}" w:hAnsi="${fonts.hAnsi}" w:eastAsia="${fonts.eastAsia}" w:cs="${fonts.cs}"/>` +
    (scalePercent < 100 ? `<w:w w:val="${scalePercent}"/>` : '') +
    `<w:sz w:val="${halfPoints}"/><w:szCs w:val="${halfPoints}"/></w:rPr>`
  );
};

// A document has one size and few scales, but thousands of lines: each text is made once.
const runPropertiesMade = new Map();

function runProperties(halfPoints, scalePercent = 100, face = null) {
  const key = `${halfPoints} ${scalePercent} ${face}`;
  let made = runPropertiesMade.get(key);
  if (made === undefined) {
    made = buildRunProperties(halfPoints, scalePercent, face);
    if (runPropertiesMade.size < 1024) runPropertiesMade.set(key, made);
  }
  return made;
}

// Pictographs that the code face lacks go to a monochrome face of their own: left to
// itself, LibreOffice takes the colour face, whose bitmaps its PDF leaves blank. A
// pictograph's run takes the joiners, selectors, skin tones and tags of its sequence.
const escapedCodePoint = (code) => `\\u{${code.toString(16)}}`;
const pictographClass = pictographRanges.map(([first, last]) => `${escapedCodePoint(first)}-${escapedCodePoint(last)}`).join('');
const handsPictographs = pictographFace !== null && pictographClass !== '';
const HAS_PICTOGRAPH = handsPictographs ? new RegExp(`[${pictographClass}]`, 'u') : null;
const PICTOGRAPH_RUN = handsPictographs
  ? new RegExp(`[${pictographClass}][${pictographClass}\\u200d\\ufe0e\\ufe0f\\u{1f3fb}-\\u{1f3ff}\\u{e0020}-\\u{e007f}]*`, 'gu')
  : null;
const inCodeFaceAlone = (text) => !handsPictographs || !HAS_PICTOGRAPH.test(text);

/** The runs of one text, each as [text, face]: null for the code face, else the pictograph face. */
export function faceRuns(text) {
  if (inCodeFaceAlone(text)) return [[text, null]];
  const runs = [];
  let at = 0;
  for (const match of text.matchAll(PICTOGRAPH_RUN)) {
    if (match.index > at) runs.push([text.slice(at, match.index), null]);
    runs.push([match[0], pictographFace]);
    at = match.index + match[0].length;
  }
  if (at < text.length) runs.push([text.slice(at), null]);
  return runs;
}

const textRun = (text, rPr) => `<w:r>${rPr}<w:t xml:space="preserve">${escapeXml(text)}</w:t></w:r>`;

// The w:r elements of a text, each with the run properties of its face.
function textRuns(text, halfPoints, scalePercent = 100) {
  // Nearly every line is drawn in the code face alone: one run, made without a list.
  if (inCodeFaceAlone(text)) return textRun(text, runProperties(halfPoints, scalePercent));
  return faceRuns(text)
    .map(([part, face]) => textRun(part, runProperties(halfPoints, scalePercent, face)))
    .join('');
}

// The layout counts letters of most scripts, box drawing, arrows, dashes and dots one
// unit each, but the faces that draw them take up to a full em (pictographs more): a
// word processor wraps a full line of them and its pages spill. The run of a line
// that could pass the text width is drawn narrower, its text unchanged.
export function characterScalePercent(text, fontSizePt) {
  const widthPt = drawnWidthEm(text) * fontSizePt;
  if (widthPt <= textWidthPt) return 100;
  return Math.max(1, Math.floor((100 * textWidthPt) / widthPt));
}

const PAGE_BREAK_RUN = '<w:r><w:br w:type="page"/></w:r>';

/** One code line as a w:p element: exact line height, direct formatting, optional page break. */
export function buildParagraph(line, options = {}) {
  const fontSizePt = options.fontSizePt ?? DEFAULT_FONT_SIZE_PT;
  const halfPoints = Math.floor(fontSizePt * 2 + 0.5);
  const text = codeLineText(line, options);
  const rPr = runProperties(halfPoints);
  return (
    '<w:p><w:pPr><w:widowControl w:val="0"/>' +
    `<w:spacing w:before="0" w:after="0" w:line="${options.linePitchTwips ?? fullLinePitchTwips}" w:lineRule="exact"/>` +
    `${rPr}</w:pPr>${textRuns(text, halfPoints, characterScalePercent(text, halfPoints / 2))}` +
    `${options.pageBreakAfter ? PAGE_BREAK_RUN : ''}</w:p>`
  );
}

// --- main document part ----------------------------------------------------------

/** The template's main document text with its body replaced by one paragraph per line. */
export function buildDocumentXml(templateXml, model, options = {}) {
  const documentStart = templateXml.indexOf('<w:document');
  if (documentStart < 0) throw new Error('template document.xml is missing w:document');
  const prefix = templateXml.slice(0, templateXml.indexOf('>', documentStart) + 1);

  const sectStart = templateXml.search(/<w:sectPr(?=[\s/>])/);
  const sectEnd = sectStart < 0 ? -1 : templateXml.indexOf('</w:sectPr>', sectStart);
  if (sectEnd < 0) throw new Error('template document.xml is missing w:sectPr');
  const linePitchTwips = wordLinePitchTwips(longestPageLength(model));
  let sectPr = templateXml
    .slice(sectStart, sectEnd + '</w:sectPr>'.length)
    .replace(/w:header=(?:"\d+"|'\d+')/, `w:header="${HEADER_DISTANCE_TWIPS}"`);
  // A line grid would hold every line at its own pitch (LibreOffice snaps exact lines to
  // it), so a page of tighter lines goes without one.
  if (linePitchTwips !== fullLinePitchTwips) {
    sectPr = sectPr.replace(/<w:docGrid\b[^>]*\/>/, `<w:docGrid w:linePitch="${linePitchTwips}"/>`);
  }
  if (options.headerRid != null) {
    const startTagEnd = sectPr.indexOf('>') + 1;
    sectPr =
      sectPr.slice(0, startTagEnd) +
      `<w:headerReference w:type="default" r:id="${options.headerRid}"/>` +
      sectPr.slice(startTagEnd);
  }

  const paragraphOptions = {
    fontSizePt: model.fontSizePt,
    capacityUnits: model.capacityUnits,
    overflowStrategy: options.overflowStrategy ?? 'truncate',
    tabWidth: options.tabWidth ?? DEFAULT_TAB_WIDTH,
    linePitchTwips,
  };
  const paragraphs = [];
  for (const page of model.pages) {
    const breakAfterPage = page.number !== model.pageCount;
    page.lines.forEach((line, index) => {
      const pageBreakAfter = breakAfterPage && index === page.lines.length - 1;
      paragraphs.push(buildParagraph(line, { ...paragraphOptions, pageBreakAfter }));
    });
  }
  return `${prefix}<w:body>${paragraphs.join('')}${sectPr}</w:body></w:document>`;
}

// --- page header -----------------------------------------------------------------

/** The page-header line: name and version (untrimmed), plus the fixed words when the header is on. */
export function headerText({ softwareName, softwareVersion, headerEnabled } = {}) {
  const joined = [softwareName, softwareVersion]
    .filter((part) => trimmed(part) !== '')
    .join(' ');
  if (!headerEnabled) return joined;
  return joined === '' ? MATERIAL_WORDS : `${joined} ${MATERIAL_WORDS}`;
}

// A tab or line break pasted into a name would break the one header line (a tab jumps
// to the page number's tab stop, a break starts a second line): each becomes one
// space. Characters that XML cannot carry, and every other control character, are
// drawn by neither output, as in a code line.
const HEADER_LINE_BREAKS = /\r\n|[\t\n\v\f\r\u0085\u2028\u2029]/g;

/**
 * The header text as both outputs draw it on their one header line: breaks made
 * spaces, control characters left out, and cut by the header rule where it would not
 * fit beside the page number.
 * @param {string} text the header text
 * @param {{ pageNumberEnabled?: boolean, pageCount?: number }} [options]
 */
export function shownHeaderText(text, options) {
  const oneLine = dropUndrawnChars(String(text).replace(HEADER_LINE_BREAKS, ' '));
  return fitHeaderText(oneLine, options);
}

// The PAGE field as a run per field character and instruction, each with the header's
// run properties: a reader that sizes the shown number by the field's own runs (as
// LibreOffice does) draws it at the header's size.
const pageNumberRuns = (rPr) =>
  [
    '<w:tab/>',
    '<w:fldChar w:fldCharType="begin"/>',
    '<w:instrText xml:space="preserve"> PAGE </w:instrText>',
    '<w:fldChar w:fldCharType="separate"/>',
    '<w:t>1</w:t>',
    '<w:fldChar w:fldCharType="end"/>',
  ]
    .map((content) => `<w:r>${rPr}${content}</w:r>`)
    .join('');

/**
 * The complete word/header1.xml: header text at the left, PAGE field at the right tab
 * stop. The text is cut only where it would not fit on the one header line beside the
 * page number (`settings.pageCount` gives the widest number).
 */
export function buildHeaderXml(settings) {
  const text = shownHeaderText(
    headerText({
      softwareName: settings.softwareName,
      softwareVersion: settings.softwareVersion,
      headerEnabled: settings.enabled,
    }),
    { pageNumberEnabled: settings.pageNumberEnabled, pageCount: settings.pageCount },
  );
  const rPr = runProperties(HEADER_SIZE_HALF_POINTS);
  const nameRuns = text === '' ? '' : textRuns(text, HEADER_SIZE_HALF_POINTS);
  const pageRuns = settings.pageNumberEnabled ? pageNumberRuns(rPr) : '';
  return (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
    `<w:hdr xmlns:w="${WORD_MAIN_NS}" xmlns:r="${RELATIONSHIPS_NS}"><w:p><w:pPr><w:tabs>` +
    `<w:tab w:val="right" w:pos="${HEADER_TAB_POS_TWIPS}"/></w:tabs></w:pPr>` +
    `${nameRuns}${pageRuns}</w:p></w:hdr>`
  );
}
