// The window's form: its defaults, its checks and how it becomes the overrides of a run.
// Plain functions over plain records, so that they can be checked without a page.

/**
 * @typedef {object} FormState
 * @property {string} softwareName
 * @property {string} softwareVersion
 * @property {boolean} headerEnabled
 * @property {boolean} pageNumberEnabled
 * @property {string} linesToExtract
 * @property {string} selectionMode
 * @property {string} ignoreText
 * @property {string} filtersText
 * @property {boolean} useGitignore
 * @property {boolean} useDefaultIgnores
 * @property {boolean} removeComments
 * @property {boolean} removeBlankLines
 * @property {boolean} includeUnknown
 * @property {string} encoding
 */

/** @type {Readonly<FormState>} */
export const formDefaults = Object.freeze({
  softwareName: '',
  softwareVersion: '',
  headerEnabled: false,
  pageNumberEnabled: false,
  linesToExtract: '3000',
  selectionMode: 'head-tail',
  ignoreText: '',
  filtersText: '',
  useGitignore: true,
  useDefaultIgnores: true,
  removeComments: true,
  removeBlankLines: true,
  includeUnknown: true,
  encoding: 'auto',
});

export const formMessages = Object.freeze({
  headerNeedsIdentity: '启用页眉时必须填写软件名称和版本号',
  badLineCount: '提取行数必须是正数或 Inf',
  badSelectionMode: '选行模式无效',
});

const selectionModes = ['head-tail', 'continuous'];

/**
 * The line count field as a limit: a positive number, Infinity for "inf" in any case,
 * or null when the text is no valid count.
 * @param {unknown} value
 * @returns {number | null}
 */
export function parseLineCount(value) {
  const text = String(value);
  if (text.trim().toLowerCase() === 'inf') return Infinity;
  // Number() reads exactly the accepted forms: blanks around, an empty text as 0,
  // signed decimals with fraction and exponent, unsigned 0x/0o/0b integers.
  const count = Number(text);
  return Number.isFinite(count) && count > 0 ? count : null;
}

/** One ignore pattern a line; blank lines dropped. */
export function parseIgnoreText(text) {
  return String(text)
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

/** Comma-separated extensions or file names, compared in lower case. */
export function parseFiltersText(text) {
  return String(text)
    .split(',')
    .map((piece) => piece.trim().toLowerCase())
    .filter((piece) => piece !== '');
}

/**
 * @param {FormState} form
 * @returns {string[]} the problems, in the order they are shown; empty when valid
 */
export function validateForm(form) {
  const problems = [];
  if (form.headerEnabled && (form.softwareName.trim() === '' || form.softwareVersion.trim() === '')) {
    problems.push(formMessages.headerNeedsIdentity);
  }
  if (parseLineCount(form.linesToExtract) === null) problems.push(formMessages.badLineCount);
  if (!selectionModes.includes(form.selectionMode)) problems.push(formMessages.badSelectionMode);
  return problems;
}

/**
 * Every key is always present, so the form overrules the project's settings file in
 * each of them, an empty name or version included.
 * @param {FormState} form
 */
export function buildOverrides(form) {
  return {
    headerEnabled: form.headerEnabled,
    softwareName: form.softwareName.trim(),
    softwareVersion: form.softwareVersion.trim(),
    pageNumberEnabled: form.pageNumberEnabled,
    linesToExtract: parseLineCount(form.linesToExtract),
    selectionMode: form.selectionMode,
    additionalIgnorePatterns: parseIgnoreText(form.ignoreText),
    filters: parseFiltersText(form.filtersText),
    useGitignore: form.useGitignore,
    useDefaultIgnores: form.useDefaultIgnores,
    removeComments: form.removeComments,
    removeBlankLines: form.removeBlankLines,
    includeUnknown: form.includeUnknown,
    encoding: form.encoding,
  };
}
