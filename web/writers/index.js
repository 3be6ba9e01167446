// Public names of the document writers.

// Word document markup

// Word template and package

// print page
export { buildPrintHtml, escapeHtml, printFontStack, printLinePitchPt } from './print-page.js';
