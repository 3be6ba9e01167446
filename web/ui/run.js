// What the window's buttons do, as plain functions. Each takes the services it calls
// (engine, writers and host commands) and `show`, which applies a partial window state,
// so the sequence can be followed step by step without a page.

import { fileNameTooLong, fileNameTooLongText } from './file-name-length.js';
import { buildOverrides, validateForm } from './form.js';
import { refuseEmptySelection } from './pdf-export.js';
import { messageOf } from '../engine/failure-message.js';

export const runTexts = Object.freeze({
  missingDirectory: '请选择项目目录。',
  problemSeparator: '；',
  extracting: '正在提取源码…',
  writing: Object.freeze({ docx: '正在生成 Word…', pdf: '正在生成 PDF…' }),
  saved: '已保存：',
  wordFailed: 'Word 生成失败：',
  pdfFailed: 'PDF 生成失败：',
  pickFailed: '选择目录失败：',
  openFailed: '打开目录失败：',
  defaultPdfTitle: 'quirewise',
});

/** Runs `step` and names the step in front of any failure's message. */
async function asStep(prefix, step) {
  try {
    return await step();
  } catch (failure) {
    throw new Error(prefix + messageOf(failure), { cause: failure });
  }
}

/**
 * Writes the run's pages as a Word document into the project directory.
 * @returns {Promise<string>} the saved path
 */
export function saveWordOutput(result, directory, services) {
  return asStep(runTexts.wordFailed, async () => {
    const { options } = result;
    const filename = services.defaultDocumentName(options);
    const bytes = await services.generateDocx(result.model, {
      headerEnabled: options.headerEnabled,
      softwareName: options.softwareName,
      softwareVersion: options.softwareVersion,
      pageNumberEnabled: options.pageNumberEnabled,
    });
    const saved = await services.saveOutput({ directory, filename, bytes });
    return saved.path;
  });
}

/**
 * Prints the run's pages into a PDF file in the project directory.
 * @returns {Promise<string>} the saved path
 */
export function savePdfOutput(result, directory, services) {
  return asStep(runTexts.pdfFailed, async () => {
    const { options } = result;
    refuseEmptySelection(result.model);
    const html = services.buildPrintHtml(result.model, {
      title: options.softwareName || runTexts.defaultPdfTitle,
      headerLeft: services.pdfHeaderText(options),
      pageNumberEnabled: options.pageNumberEnabled,
    });
    const saved = await services.exportPdf(html, { directory, filename: services.defaultPdfName(options) });
    return saved.path;
  });
}

const writers = { docx: saveWordOutput, pdf: savePdfOutput };
const outputNames = {
  docx: (services, options) => services.defaultDocumentName(options),
  pdf: (services, options) => services.defaultPdfName(options),
};

// A name that cannot be made at all is left to the writing step, which reports it
// behind its own prefix.
function nameTooLong(format, services, overrides) {
  try {
    return fileNameTooLong(outputNames[format](services, overrides));
  } catch {
    return false;
  }
}

/**
 * One press of the start button. `request` is the form, the project directory and the
 * output format as they stood at the press; edits made during the run do not reach it.
 */
export async function startRun(request, services, show) {
  show({ errorText: '', successText: '', savedPath: '', statusText: '' });
  const directory = request.projectDirectory.trim();
  if (directory === '') {
    show({ errorText: runTexts.missingDirectory });
    return;
  }
  const problems = validateForm(request.form);
  if (problems.length > 0) {
    show({ errorText: problems.join(runTexts.problemSeparator) });
    return;
  }
  const overrides = buildOverrides(request.form);
  if (nameTooLong(request.outputFormat, services, overrides)) {
    show({ errorText: fileNameTooLongText });
    return;
  }
  show({ busy: true, statusText: runTexts.extracting });
  try {
    const result = await services.runExtraction({
      source: services.createProjectSource(directory),
      overrides,
    });
    show({ lastResult: result, statusText: runTexts.writing[request.outputFormat] });
    const path = await writers[request.outputFormat](result, directory, services);
    show({ savedPath: path, successText: runTexts.saved + path, statusText: '' });
  } catch (failure) {
    show({ errorText: messageOf(failure), statusText: '' });
  } finally {
    show({ busy: false });
  }
}

/** The browse button: a chosen folder replaces the directory, a cancel changes nothing. */
export async function browseProjectDirectory(services, show) {
  try {
    const path = await services.pickProjectDirectory();
    if (path) show({ projectDirectory: path });
  } catch (failure) {
    show({ errorText: runTexts.pickFailed + messageOf(failure) });
  }
}

/** The open-folder button: shows the saved file in the file manager. */
export async function openSavedLocation(savedPath, services, show) {
  if (!savedPath) return;
  try {
    await services.openOutputDirectory(savedPath);
  } catch (failure) {
    show({ errorText: runTexts.openFailed + messageOf(failure) });
  }
}

/** The summary line's figures, or null when there is no completed extraction. */
export function summaryFigures(lastResult) {
  if (!lastResult) return null;
  return {
    selectedLines: lastResult.summary.toJSON().selection.selectedLines,
    pageCount: lastResult.model.pageCount,
  };
}
