// Everything the window calls outside itself, in one record: the engine, the writers
// and the host commands. The window takes this record by default; tests hand it theirs.

import * as engine from '../engine/index.js';
import * as writers from '../writers/index.js';
import * as bridge from './bridge.js';
import { exportPdf } from './pdf-export.js';

/** The PDF's page-header text: the same rule as the Word header. */
export function pdfHeaderText(options) {
  return writers.headerText({
    softwareName: options.softwareName,
    softwareVersion: options.softwareVersion,
    headerEnabled: options.headerEnabled,
  });
}

/** The PDF's file name: the Word document's name with ".pdf" for its ".docx". */
export function defaultPdfName(options) {
  return writers.defaultDocumentName(options).replace(/\.docx$/i, '.pdf');
}

export const windowServices = Object.freeze({
  runExtraction: (run) => engine.runExtraction(run),
  defaultDocumentName: (options) => writers.defaultDocumentName(options),
  generateDocx: (model, options) => writers.generateDocx(model, options),
  buildPrintHtml: (model, options) => writers.buildPrintHtml(model, options),
  pdfHeaderText,
  defaultPdfName,
  exportPdf,
  createProjectSource: bridge.createProjectSource,
  pickProjectDirectory: bridge.pickProjectDirectory,
  saveOutput: bridge.saveOutput,
  openOutputDirectory: bridge.openOutputDirectory,
});
