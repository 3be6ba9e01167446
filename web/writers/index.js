// Public names of the document writers.

// Word document markup
export {
  sanitizeFileName,
  defaultDocumentName,
  filterXmlChars,
  escapeXml,
  expandTabs,
  codeLineText,
  buildParagraph,
  buildDocumentXml,
  headerText,
  shownHeaderText,
  buildHeaderXml,
} from './docx-markup.js';

// Word template and package
export { templateBytes, decodeBase64, loadTemplate } from './docx-template.js';
export {
  DocxError,
  generateDocx,
  validateForDocx,
  addHeaderPart,
  enableUpdateFields,
} from './docx-package.js';

// print page
export { buildPrintHtml, escapeHtml, printFontStack, printLinePitchPt } from './print-page.js';
