// Everything the window calls outside itself, in one record: the engine, the writers
// and the host commands. The window takes this record by default; tests hand it theirs.

import { runExtraction } from '../engine/index.js';
import { defaultDocumentName, generateDocx, headerText } from '../writers/index.js';
import { createProjectSource, pickProjectDirectory, saveOutput, openOutputDirectory } from './bridge.js';

/** The PDF's page-header text: the same rule as the Word header. */
export function pdfHeaderText(options) {
  return headerText({
    softwareName: options.softwareName,
    softwareVersion: options.softwareVersion,
    headerEnabled: options.headerEnabled,
  });
}

/** The PDF's file name: the Word document's name with ".pdf" for its ".docx". */
export function defaultPdfName(options) {
  return defaultDocumentName(options).replace(/\.docx$/i, '.pdf');
}

function pdfRoadMissing() {
  throw new Error('PDF export is not available in this build');
}

export const windowServices = Object.freeze({
  runExtraction,
  defaultDocumentName,
  generateDocx,
  // The print page and the PDF export take these two places when they are built.
  buildPrintHtml: pdfRoadMissing,
  exportPdf: pdfRoadMissing,
  pdfHeaderText,
  defaultPdfName,
  createProjectSource,
  pickProjectDirectory,
  saveOutput,
  openOutputDirectory,
});
