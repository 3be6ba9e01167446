// The print page: the page model as one HTML document of A4 page boxes, which the PDF
// export puts into the running page for the host to print.

import { fitHeaderText, fitLine, headerFontSizePt, longestPageLength, pageNumberGapMm } from '../engine/layout.js';
import { expandTabs, headerText } from './docx-markup.js';

export const printFontStack =
  "'Consolas', 'Courier New', 'SimSun', '宋体', 'Songti SC', 'Noto Sans Mono CJK SC', monospace";

const defaultTitle = 'quirewise';
const defaultTabWidth = 4;
const emptyLineText = '&#160;';

// The page box as printed (the export shrinks it from 297 mm so that no box spills a
// blank page), the code's top and the Word line pitch.
export const printedPageHeightMm = 290;
const codeTopMm = 10;
const linePitchPt = 15.6;
const pointsPerMm = 72 / 25.4;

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
// text; the style's ellipsis stays as the last guard against a wider font.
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
    headerLeft: fitHeaderText(headerLeft, { pageNumberEnabled, pageCount: model.pageCount }),
    pageNumberEnabled,
    tabWidth: options?.tabWidth ?? defaultTabWidth,
  };
}

function lineElement(line, model, tabWidth) {
  let text = expandTabs(line, tabWidth);
  if (model.capacityUnits !== 0) {
    text = fitLine(text, model.capacityUnits, { strategy: 'truncate', tabWidth }).line;
  }
  return `<div class="line">${text === '' ? emptyLineText : escapeHtml(text)}</div>`;
}

function pageSection(page, model, settled) {
  const lines = page.lines.map((line) => lineElement(line, model, settled.tabWidth)).join('');
  const number = settled.pageNumberEnabled ? `<span class="page-number">${page.number}</span>` : '';
  return (
    `<section class="page"><div class="page-header"><span class="header-left">${escapeHtml(settled.headerLeft)}</span>` +
    `${number}</div><div class="code">${lines}</div></section>`
  );
}

function styleText(fontSizePt, pitchPt) {
  return `  @page { size: A4 portrait; margin: 0; }
  html, body { margin: 0; padding: 0; background: #fff; }
  body { font-family: ${printFontStack}; }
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
    font-size: ${headerFontSizePt}pt;
    line-height: 1.2;
    white-space: nowrap;
  }
  .header-left { overflow: hidden; text-overflow: ellipsis; }
  .page-number { margin-left: auto; padding-left: ${pageNumberGapMm}mm; }
  .code {
    position: absolute;
    top: ${codeTopMm}mm;
    left: 31.8mm;
    right: 31.7mm;
    font-size: ${fontSizePt}pt;
    line-height: ${pitchPt}pt;
  }
  .line {
    height: ${pitchPt}pt;
    line-height: ${pitchPt}pt;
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
}

/**
 * The complete print document of `model`.
 * @param {object} model a PageModel
 * @param {{ title?: string|null, headerLeft?: string|null, pageNumberEnabled?: boolean|null, tabWidth?: number|null }} [options]
 */
export function buildPrintHtml(model, options) {
  const settled = settleOptions(model, options);
  const pages = model.pages.map((page) => pageSection(page, model, settled)).join('');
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
