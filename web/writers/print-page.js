// The print page: the page model as one HTML document of A4 page boxes, which the PDF
// export puts into the running page for the host to print.

import { headerFontSizePt, longestPageLength, pageNumberGapMm } from '../engine/layout.js';
import { codeLineText, headerText, shownHeaderText } from './docx-markup.js';
import { printLineWidths } from './print-line-widths.js';

// The code face under a name of the page's own (assets/code-faces.css), then the
// monospaced face that fontconfig itself needs: for the names of faces a machine lacks
// (Consolas, SimSun, monospace) fontconfig stands in faces that depend on the process
// locale. What neither has comes from the faces fontconfig picks for the page's language.
export const printFontStack = "'Quirewise Code', 'DejaVu Sans Mono'";
// The language the shaper is given is the process locale's, not the page's: under
// zh_CN the CJK faces' language forms would draw the ASCII quotes, and under zh_TW, ja
// or ko thousands of ideographs, with glyphs that no character leads to, which the
// PDF's text layer cannot name. Without them every locale draws the same glyphs.
export const printFontFeatures = "'locl' 0";

const defaultTitle = 'quirewise';
const defaultTabWidth = 4;
const emptyLineText = '&#160;';

// The page box as printed (the export shrinks it from 297 mm so that no box spills a
// blank page), the code's top and the Word line pitch.
export const printedPageHeightMm = 290;
const codeTopMm = 10;
const linePitchPt = 15.6;
const pointsPerMm = 72 / 25.4;
// The text area of every page box, header and code alike.
const marginLeftMm = 31.8;
const marginRightMm = 31.7;
const textWidthPt = (210 - marginLeftMm - marginRightMm) * pointsPerMm;

/** Text made safe for element content and attribute values; the apostrophe stays. */
export function escapeHtml(value) {
  return String(value)
    .replaceAll('&', '&amp;')
    .replaceAll('<', '&lt;')
    .replaceAll('>', '&gt;')
    .replaceAll('"', '&quot;');
}

/**
 * The line pitch that shows every line of the longest page inside the printed box: the
 * Word pitch whenever it fits (50 lines do), else just tight enough for the page.
 */
export function printLinePitchPt(model) {
  const longestPage = longestPageLength(model);
  const roomPt = (printedPageHeightMm - codeTopMm) * pointsPerMm;
  if (longestPage * linePitchPt <= roomPt) return linePitchPt;
  return Math.floor((roomPt / longestPage) * 1000) / 1000;
}

// The header text is cut by the Word header's rule, so both documents show the same
// text.
function settleOptions(model, options) {
  const header = model.header ?? {};
  const pageNumberEnabled = options?.pageNumberEnabled !== false;
  const headerLeft =
    options?.headerLeft ??
    headerText({
      softwareName: header.softwareName,
      softwareVersion: header.softwareVersion,
      headerEnabled: header.enabled,
    });
  return {
    title: options?.title ?? defaultTitle,
    headerLeft: shownHeaderText(headerLeft, { pageNumberEnabled, pageCount: model.pageCount }),
    pageNumberEnabled,
    tabWidth: options?.tabWidth ?? defaultTabWidth,
    measureTextWidths: options?.measureTextWidths ?? null,
  };
}

// The layout counts every character of a script at the same width, but the face that
// draws it may be wider (Cyrillic, box drawing, arrows, Hebrew, pictographs): a text
// that the page measures wider than its room is narrowed to fit it, and every other
// text is drawn as it is.
function narrowedStyle(widthPt, roomPt, box = '') {
  if (!(widthPt > roomPt)) return '';
  const scale = Math.floor((roomPt / widthPt) * 1000) / 1000;
  return ` style="${box}transform: scaleX(${scale})"`;
}

// What each text is drawn at, in points, where the page can measure it; unknown (and so
// never narrowed) without a measure.
function drawnWidths(texts, fontSizePt, settled) {
  return settled.measureTextWidths ? settled.measureTextWidths(texts, fontSizePt) : texts.map(() => 0);
}

// What does not fit a line is hidden at the edges of the code block, which every line
// spans: one clip a page, where one for each line made the print write thousands.
function lineElement(text, widthPt) {
  const content = text === '' ? emptyLineText : escapeHtml(text);
  // A narrowed line's box takes its whole text, so that nothing of it is hidden.
  return `<div class="line"${narrowedStyle(widthPt, textWidthPt, 'width: max-content; ')}>${content}</div>`;
}

// The header text's room beside the widest page number and the gap in front of it.
function headerElement(model, settled) {
  const [textWidth, numberWidth] = drawnWidths([settled.headerLeft, String(model.pageCount)], headerFontSizePt, settled);
  const roomPt = settled.pageNumberEnabled ? textWidthPt - pageNumberGapMm * pointsPerMm - numberWidth : textWidthPt;
  return `<span class="header-left"${narrowedStyle(textWidth, roomPt)}>${escapeHtml(settled.headerLeft)}</span>`;
}

function pageSection(page, lines, header, settled) {
  const number = settled.pageNumberEnabled ? `<span class="page-number">${page.number}</span>` : '';
  return `<section class="page"><div class="page-header">${header}${number}</div><div class="code">${lines}</div></section>`;
}

function pageSections(model, settled) {
  const texts = model.pages.map((page) => page.lines.map((line) => codeLineText(line, { capacityUnits: model.capacityUnits, tabWidth: settled.tabWidth })));
  const lines = texts.flat();
  const widths = settled.measureTextWidths
    ? printLineWidths(lines, model.fontSizePt, textWidthPt, settled.measureTextWidths)
    : lines.map(() => 0);
  const header = headerElement(model, settled);
  let at = 0;
  return model.pages
    .map((page, index) => {
      const elements = texts[index].map((text) => lineElement(text, widths[at++])).join('');
      return pageSection(page, elements, header, settled);
    })
    .join('');
}

// Every page box has its size set and shows nothing beyond its edges, so it is laid out
// and painted apart from the others (\`contain\`), which makes the print quicker.
function styleText(fontSizePt, pitchPt) {
  return `  @page { size: A4 portrait; margin: 0; }
  html, body { margin: 0; padding: 0; background: #fff; }
  body { font-family: ${printFontStack}; font-feature-settings: ${printFontFeatures}; }
  .page {
    position: relative;
    box-sizing: border-box;
    width: 210mm;
    height: 297mm;
    overflow: hidden;
    background: #fff;
    page-break-after: always;
    break-after: page;
    contain: strict;
  }
  .page:last-child { page-break-after: auto; break-after: auto; }
  .page-header {
    position: absolute;
    top: 5mm;
    left: ${marginLeftMm}mm;
    right: ${marginRightMm}mm;
    display: flex;
    align-items: baseline;
    font-size: ${headerFontSizePt}pt;
    line-height: 1.2;
    white-space: pre;
  }
  .header-left { min-width: 0; transform-origin: left; }
  .page-number { margin-left: auto; padding-left: ${pageNumberGapMm}mm; }
  .code {
    position: absolute;
    top: ${codeTopMm}mm;
    left: ${marginLeftMm}mm;
    right: ${marginRightMm}mm;
    font-size: ${fontSizePt}pt;
    line-height: ${pitchPt}pt;
    overflow: hidden;
  }
  .line {
    height: ${pitchPt}pt;
    line-height: ${pitchPt}pt;
    white-space: pre;
    transform-origin: left;
  }
  @media screen {
    body { background: #e5e7eb; padding: 10mm 0; }
    .page { margin: 0 auto 10mm; box-shadow: 0 2px 8px rgba(0, 0, 0, 0.18); }
  }
  @media print {
    body { background: #fff; padding: 0; }
    .page { margin: 0; box-shadow: none; }
  }`;
}

/**
 * The complete print document of `model`.
 * `measureTextWidths(texts, fontSizePt)` gives the width in points at which the page
 * draws each text in the print's font; lines and a header it finds wider than their room
 * are narrowed to fit.
 * @param {object} model a PageModel
 * @param {{ title?: string|null, headerLeft?: string|null, pageNumberEnabled?: boolean|null, tabWidth?: number|null,
 *   measureTextWidths?: ((texts: string[], fontSizePt: number) => number[])|null }} [options]
 */
export function buildPrintHtml(model, options) {
  const settled = settleOptions(model, options);
  const pages = pageSections(model, settled);
  return [
    '<!doctype html>',
    '<html lang="zh-CN">',
    '<head>',
    '<meta charset="utf-8">',
    `<title>${escapeHtml(settled.title)}</title>`,
    '<style>',
    styleText(model.fontSizePt, printLinePitchPt(model)),
    '</style>',
    '</head>',
    '<body>',
    pages,
    '</body>',
    '</html>',
  ].join('\n');
}
