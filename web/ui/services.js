// Everything the window calls outside itself, in one record: the engine, the writers
// and the host commands. The window takes this record by default; tests hand it theirs.

import { runExtraction } from '../engine/pipeline.js';
import { buildPrintHtml, defaultDocumentName, generateDocx, headerText } from '../writers/index.js';
import { createProjectSource, pickProjectDirectory, saveOutput, openOutputDirectory } from './bridge.js';
import { exportPdf } from './pdf-export.js';
import { measurePrintTextWidths } from './print-text-width.js';

/** The PDF's page-header text: the same rule as the Word header. */
export function pdfHeaderText(options) {
  return headerText({
    softwareName: options.softwareName,
    softwareVersion: options.softwareVersion,
    headerEnabled: options.headerEnabled,
  });
}

/** The print page, with the lines and the header that its fonts draw too wide narrowed to fit. */
export function buildMeasuredPrintHtml(model, options) {
  return buildPrintHtml(model, { ...options, measureTextWidths: measurePrintTextWidths });
}

/** The PDF's file name: the Word document's name with ".pdf" for its ".docx". */
export function defaultPdfName(options) {
  return defaultDocumentName(options).replace(/\.docx$/i, '.pdf');
}

export const windowServices = Object.freeze({
  runExtraction,
  defaultDocumentName,
  generateDocx,
  buildPrintHtml: buildMeasuredPrintHtml,
  exportPdf,
  pdfHeaderText,
  defaultPdfName,
  createProjectSource,
  pickProjectDirectory,
  saveOutput,
  openOutputDirectory,
});
