// Display width of text, font fitting for the A4 text width, and cutting lines into pages.

import { loneMarkRanges, wideRanges } from '../generated/face-widths.js';

export const fontSizesPt = Object.freeze([8, 7.5, 7, 6.5]);
export const smallestFontSizePt = 6.5;
export const textWidthPt = 415.3;
export const charWidthRatio = 0.55;
export const widthSafety = 0.95;
export const tabWidth = 4;
export const defaultLinesPerPage = 50;
export const ellipsis = '\u2026';

// Code point ranges (inclusive) that take two display units: East Asian wide and
// full-width forms, and the emoji blocks.
const WIDE_RANGES = Object.freeze([
  [0x1100, 0x115f],
  [0x2e80, 0x303e],
  [0x3040, 0x33ff],
  [0x3400, 0x4dbf],
  [0x4e00, 0x9fff],
  [0xa000, 0xa4cf],
  [0xac00, 0xd7a3],
  [0xf900, 0xfaff],
  [0xfe10, 0xfe6f],
  [0xff00, 0xff60],
  [0xffe0, 0xffe6],
  [0x1f300, 0x1faff],
  [0x20000, 0x3fffd],
]);

const TAB = 0x09;

/** Display units of one code point (a TAB is measured by the callers that know the tab width). */
export function charUnits(codePoint) {
  if (codePoint < 0x1100) return codePoint === 0 || (codePoint >= 0x300 && codePoint <= 0x36f) ? 0 : 1;
  for (const [low, high] of WIDE_RANGES) {
    if (codePoint < low) return 1;
    if (codePoint <= high) return 2;
  }
  return 1;
}

const tabWidthOf = (options) => options?.tabWidth ?? tabWidth;

// Walks the code points of a text, handing each with its width to `visit`, and stops
// early when `visit` returns false. `codePointAt` gives an unpaired surrogate as a code
// point of its own.
function eachCodePoint(text, widthOf, visit) {
  for (let i = 0; i < text.length; ) {
    const code = text.codePointAt(i);
    const size = code > 0xffff ? 2 : 1;
    if (visit(text.slice(i, i + size), widthOf(code), i, size) === false) return;
    i += size;
  }
}

const unitsWithTab = (tab) => (code) => (code === TAB ? tab : charUnits(code));

// Walked without a slice per character: the Word writer measures every line with it.
function widthOfText(text, widthOf) {
  let width = 0;
  for (let i = 0; i < text.length; ) {
    const code = text.codePointAt(i);
    width += widthOf(code);
    i += code > 0xffff ? 2 : 1;
  }
  return width;
}

// The longest start of `text` whose width stays within `budget`, ended by `mark`: the
// walk stops at the first code point that would pass the budget.
function cutWithin(text, budget, widthOf, mark) {
  let taken = 0;
  let end = 0;
  eachCodePoint(text, widthOf, (_char, w, index, size) => {
    if (taken + w > budget) return false;
    taken += w;
    end = index + size;
    return true;
  });
  return text.slice(0, end) + mark;
}

/** Display width of a text; a TAB counts `tabWidth` units wherever it stands. */
export function lineUnits(text, options) {
  const tab = tabWidthOf(options);
  let units = 0;
  for (let i = 0; i < text.length; ) {
    const code = text.codePointAt(i);
    // Printable ASCII is by far the most common case.
    if (code >= 0x20 && code < 0x7f) units += 1;
    else units += code === TAB ? tab : charUnits(code);
    i += code > 0xffff ? 2 : 1;
  }
  return units;
}

export function widestLineUnits(lines, options) {
  let widest = 0;
  for (const line of lines) widest = Math.max(widest, lineUnits(line, options));
  return widest;
}

function capacityAt(sizePt, options) {
  return Math.trunc((options.textWidthPt * options.widthSafety) / (sizePt * options.charWidthRatio));
}

function fitDefaults(options) {
  return {
    tabWidth: options?.tabWidth ?? tabWidth,
    fontSizesPt: options?.fontSizesPt ?? fontSizesPt,
    textWidthPt: options?.textWidthPt ?? textWidthPt,
    charWidthRatio: options?.charWidthRatio ?? charWidthRatio,
    widthSafety: options?.widthSafety ?? widthSafety,
  };
}

/** The largest font size at which the widest line fits, else the last size tried. */
export function fitFontSize(lines, options) {
  const fit = fitDefaults(options);
  const maxLineUnits = widestLineUnits(lines, fit);
  for (const sizePt of fit.fontSizesPt) {
    const capacityUnits = capacityAt(sizePt, fit);
    if (capacityUnits >= maxLineUnits) {
      return { fontSizePt: sizePt, capacityUnits, maxLineUnits, overflow: false };
    }
  }
  const sizes = fit.fontSizesPt;
  const fontSizePt = sizes.length > 0 ? sizes[sizes.length - 1] : smallestFontSizePt;
  const capacityUnits = capacityAt(fontSizePt, fit);
  return { fontSizePt, capacityUnits, maxLineUnits, overflow: maxLineUnits > capacityUnits };
}

/**
 * Makes a line fit `capacity` display units: unchanged when it fits, otherwise cut and
 * ended with the ellipsis, or split into segments under the "wrap" strategy.
 */
export function fitLine(line, capacity, options) {
  const tab = tabWidthOf(options);
  if (lineUnits(line, { tabWidth: tab }) <= capacity) {
    return { line, wrapped: null, truncated: false };
  }
  if (options?.strategy === 'wrap') {
    const wrapped = [];
    let segment = '';
    let width = 0;
    eachCodePoint(line, unitsWithTab(tab), (char, units) => {
      if (width + units > capacity && segment !== '') {
        wrapped.push(segment);
        segment = '';
        width = 0;
      }
      segment += char;
      width += units;
    });
    if (segment !== '') wrapped.push(segment);
    return { line, wrapped, truncated: false };
  }
  const mark = options?.ellipsis ?? ellipsis;
  const budget = Math.max(0, capacity - lineUnits(mark, { tabWidth: tab }));
  return { line: cutWithin(line, budget, unitsWithTab(tab), mark), wrapped: null, truncated: true };
}

// --- the page-header line ----------------------------------------------------------

export const headerFontSizePt = 9;
export const pageNumberGapMm = 8;
const pointsPerMm = 72 / 25.4;
const widestPageNumber = 99999;

// The header line has no safety share, so it is measured closer than the code, in
// twentieths of an em. Only printable ASCII is drawn narrow (within the layout's 0.55
// em) by every font the two outputs use for the header; any other character, letters
// of other scripts included, can take a full em in the face that draws it (Cyrillic and
// box drawing in the CJK monospace face, Hebrew and Arabic in a fallback face), and
// pictographs up to twice that. Zero-width format characters take nothing. A character
// that the installed faces draw wider still (a three-em dash, an Arabic ligature, a
// Tamil two-part vowel) counts what they draw.
const HEADER_NARROW = Math.round(charWidthRatio * 20);
const HEADER_FULL = 20;
const HEADER_PICTOGRAPH = 40;
const isZeroWidthFormat = (code) => (code >= 0x200b && code <= 0x200f) || (code >= 0x2060 && code <= 0x2064);
const isPictograph = (code) =>
  (code >= 0x2600 && code <= 0x27bf) || (code >= 0x2b00 && code <= 0x2bff) || (code >= 0x1f000 && code <= 0x1faff);

function classWidth(code) {
  if (code >= 0x20 && code < 0x7f) return HEADER_NARROW;
  if (charUnits(code) === 0 || isZeroWidthFormat(code)) return 0;
  return isPictograph(code) ? HEADER_PICTOGRAPH : HEADER_FULL;
}

// Every width by code point, the faces' wider ones in: a byte each for the BMP, looked
// up once per character of every line the Word writer measures; a map beyond it.
const widthsInBmp = new Uint8Array(0x10000).map((_, code) => classWidth(code));
const wideBeyondBmp = new Map();
for (const [first, last, width] of wideRanges) {
  for (let code = first; code <= last; code += 1) {
    if (code >= 0x10000) wideBeyondBmp.set(code, width);
    else if (widthsInBmp[code] !== 0) widthsInBmp[code] = Math.max(widthsInBmp[code], width);
  }
}

const headerCharWidth = (code) =>
  code < 0x10000 ? widthsInBmp[code] : Math.max(classWidth(code), wideBeyondBmp.get(code) ?? 0);

// Marks drawn wider with no letter before them (on a dotted circle), by code point.
const loneWidthsInBmp = new Uint8Array(0x10000);
for (const [first, last, width] of loneMarkRanges) {
  for (let code = first; code <= Math.min(last, 0xffff); code += 1) loneWidthsInBmp[code] = width;
}
const LETTER_OR_MARK = /[\p{L}\p{M}]/u;

// The widths of a text's characters in order. A mark stands alone where no letter or
// attached mark of its own block (its script, for the Indic ones) comes right before it.
function headerWidthsInOrder() {
  let previous = -1;
  let previousLone = false;
  return (code) => {
    const loneWidth = code < 0x10000 ? loneWidthsInBmp[code] : 0;
    let lone = false;
    if (loneWidth !== 0) {
      lone =
        previousLone ||
        previous < 0 ||
        previous >> 7 !== code >> 7 ||
        !LETTER_OR_MARK.test(String.fromCodePoint(previous));
    }
    previous = code;
    previousLone = lone;
    return lone ? loneWidth : headerCharWidth(code);
  };
}

const printableAsciiText = /^[\x20-\x7e]*$/;

/** The most room a text may take where it is drawn, in ems, by the header rule's widths. */
export function drawnWidthEm(text) {
  // Most code lines are printable ASCII alone, measured here without a walk.
  if (printableAsciiText.test(text)) return (text.length * HEADER_NARROW) / 20;
  return widthOfText(text, headerWidthsInOrder()) / 20;
}

// Room for the header text in twentieths of an em: the text width, less the page number
// (as many digits as the last page's number, five when the page count is not known) and
// the gap in front of it.
function headerRoom(options) {
  let roomPt = textWidthPt;
  if (options?.pageNumberEnabled) {
    const digits = String(Math.max(1, options.pageCount ?? widestPageNumber)).length;
    roomPt -= pageNumberGapMm * pointsPerMm + (digits * HEADER_NARROW * headerFontSizePt) / 20;
  }
  return Math.floor((roomPt * 20) / headerFontSizePt);
}

/**
 * The header text as the one header line shows it: whole wherever it fits beside the
 * page number, else cut and ended with the ellipsis, so that it never wraps (a second
 * header line would push the code down and every page's last line onto a page of its
 * own).
 * @param {string} text
 * @param {{ pageNumberEnabled?: boolean, pageCount?: number }} [options]
 */
export function fitHeaderText(text, options) {
  const room = headerRoom(options);
  if (widthOfText(text, headerWidthsInOrder()) <= room) return text;
  return cutWithin(text, room - widthOfText(ellipsis, headerWidthsInOrder()), headerWidthsInOrder(), ellipsis);
}

// --- pages -------------------------------------------------------------------------

/** The number of lines on the longest page of a model. */
export function longestPageLength(model) {
  let longest = 0;
  for (const page of model.pages) longest = Math.max(longest, page.lines.length);
  return longest;
}

// The code lines of the Word document: the template's text area (the A4 page less its
// top and bottom margins, 16838 - 567 - 567 twips) holds 50 lines at the full pitch. It
// is the shorter of the two outputs' code areas (the printed page gives the code 280
// mm), so a font that fits its pitch fits the PDF's too.
export const fullLinePitchTwips = 312;
const textAreaHeightTwips = 15704;

/**
 * The exact height of a code line in the Word document: the full pitch wherever a page
 * of `longestPage` lines fits the text area at it, else the whole number of twips that
 * fits that page.
 */
export function wordLinePitchTwips(longestPage) {
  if (longestPage * fullLinePitchTwips <= textAreaHeightTwips) return fullLinePitchTwips;
  return Math.floor(textAreaHeightTwips / longestPage);
}

// The line height of the code font (Noto Sans Mono CJK SC: 1.16 em above the baseline,
// 0.288 em below): a line box no shorter than this holds every glyph of the font with
// its descenders, in the PDF's line boxes and in the Word document's exact lines alike.
const codeLineHeightEm = 1.45;
// Word sets sizes in half points.
const sizeStepPt = 0.5;

/**
 * The largest code font size that a page of `longestPage` lines holds without cutting
 * glyphs, in half points: 8 pt or more up to 67 lines a page, so only denser pages
 * change.
 */
function pitchFontSizeLimitPt(longestPage) {
  const pitchPt = wordLinePitchTwips(longestPage) / 20;
  return Math.max(sizeStepPt, Math.floor(pitchPt / codeLineHeightEm / sizeStepPt) * sizeStepPt);
}

const PAGE_LENGTH_ERROR = 'linesPerPage must be a positive integer';

// Dense pages: the width's size, made smaller where the line pitch would cut its glyphs;
// a smaller size holds more of a line, so its capacity is that of the size used.
function fitToPitch(widthFit, longestPage, fit) {
  const limitPt = pitchFontSizeLimitPt(longestPage);
  if (widthFit.fontSizePt <= limitPt) return widthFit;
  const capacityUnits = capacityAt(limitPt, fit);
  return { ...widthFit, fontSizePt: limitPt, capacityUnits, overflow: widthFit.maxLineUnits > capacityUnits };
}

/**
 * Lays the selected lines out in pages and fits one font size to all of them: the
 * largest at which the widest line fits, and never larger than the line pitch holds.
 */
export function paginate(lines, options) {
  const linesPerPage = options?.linesPerPage ?? defaultLinesPerPage;
  const tab = tabWidthOf(options);
  if (typeof linesPerPage !== 'number' || !Number.isInteger(linesPerPage) || linesPerPage <= 0) {
    throw new Error(PAGE_LENGTH_ERROR);
  }

  const pages = [];
  for (let start = 0; start < lines.length; start += linesPerPage) {
    pages.push({ number: pages.length + 1, lines: lines.slice(start, start + linesPerPage) });
  }

  const widthFit = fitFontSize(lines, { ...options, tabWidth: tab });
  const fit = fitToPitch(widthFit, Math.min(linesPerPage, lines.length), { ...fitDefaults(options), tabWidth: tab });
  const overflowLines = [];
  if (fit.overflow) {
    lines.forEach((text, index) => {
      const units = lineUnits(text, { tabWidth: tab });
      if (units > fit.capacityUnits) overflowLines.push({ lineNumber: index + 1, text, units });
    });
  }

  const header = {
    enabled: options?.headerEnabled === true,
    softwareName: options?.softwareName ?? '',
    softwareVersion: options?.softwareVersion ?? '',
    pageNumberEnabled: options?.pageNumberEnabled === true,
  };

  const warnings = [];
  if (overflowLines.length > 0) {
    warnings.push({
      message: `${overflowLines.length} line(s) exceed the minimum font width and need wrapping or truncation`,
      path: '',
    });
  }
  if (header.enabled && (header.softwareName === '' || header.softwareVersion === '')) {
    warnings.push({ message: 'Header is enabled but software name or version is empty', path: '' });
  }

  return {
    pages,
    totalLines: lines.length,
    linesPerPage,
    pageCount: pages.length,
    fontSizePt: fit.fontSizePt,
    capacityUnits: fit.capacityUnits,
    maxLineUnits: fit.maxLineUnits,
    overflowLines,
    header,
    warnings,
  };
}
