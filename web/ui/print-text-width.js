// Widths of texts as the print page draws them: laid out in the running page, in the
// print's fonts and at the print's size, while nothing of it is shown.

import { printFontFeatures, printFontStack } from '../writers/print-page.js';

const pointsPerPixel = 72 / 96;

/**
 * The width in points of each text in the print page's font at `fontSizePt`, as one
 * line without wrapping. Measured all at once: one layout for every text.
 * @param {string[]} texts
 * @param {number} fontSizePt
 * @returns {number[]}
 */
export function measurePrintTextWidths(texts, fontSizePt) {
  const page = globalThis.document;
  const box = page.createElement('div');
  // Nothing of the window's own style may reach the texts; fixed boxes make no
  // scrollable overflow, and the box leaves before anything is painted.
  box.style.cssText =
    'all: initial; display: block; position: fixed; left: 0; top: 0; visibility: hidden; ' +
    `white-space: pre; font-family: ${printFontStack}; font-feature-settings: ${printFontFeatures}; font-size: ${fontSizePt}pt;`;
  const spans = texts.map((text) => {
    const span = page.createElement('span');
    span.textContent = text;
    return span;
  });
  for (const span of spans) box.append(span, page.createElement('br'));
  page.body.append(box);
  try {
    return spans.map((span) => span.getBoundingClientRect().width * pointsPerPixel);
  } finally {
    box.remove();
  }
}
