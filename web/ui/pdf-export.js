// The PDF export: the print page goes into the running page as print-only content, the
// host prints the web view's page into the file, and the content comes out again.

import { invokeCommand } from './bridge.js';
import { printedPageHeightMm } from '../writers/print-page.js';

export const printRootId = 'qvr-print-root';
export const printStyleId = 'qvr-print-style';
export const noSelectedLinesText = 'No source lines selected';

const pageRulePattern = /@page\s*\{[^}]*\}/;
// A hidden or minimised window draws no frames; past this the print goes ahead unpainted.
const paintWaitLimitMs = 250;

/**
 * A listing without lines would print as a blank document reported as saved; the Word
 * road refuses it with the same words.
 */
export function refuseEmptySelection(model) {
  if (!model || !Array.isArray(model.pages) || model.totalLines === 0) {
    throw new Error(noSelectedLinesText);
  }
}

function printStyleText(pageRule, rest) {
  return [
    pageRule,
    '@media screen {',
    `  #${printRootId} { display: none; }`,
    '}',
    '@media print {',
    `  ${rest}`,
    `  body > *:not(#${printRootId}) { display: none !important; }`,
    `  #${printRootId} { display: block !important; }`,
    '}',
  ].join('\n');
}

/**
 * Puts the pages and the style of `printHtml` into the running page, shown in print
 * only, and returns the operation that takes both out again.
 * @param {string} printHtml a complete print document
 * @returns {() => void}
 */
export function installPrintRoot(printHtml) {
  const page = globalThis.document;
  page.getElementById(printRootId)?.remove();
  page.getElementById(printStyleId)?.remove();

  const parsed = new page.defaultView.DOMParser().parseFromString(printHtml, 'text/html');
  const styleSource = parsed.querySelector('style')?.textContent ?? '';
  const pageRule = styleSource.match(pageRulePattern)?.[0] ?? '';
  // The page rule must stand outside any media rule to take effect; the boxes shrink
  // below the paper height so that none spills a blank page.
  const rest = styleSource
    .replace(pageRule, '')
    .replaceAll('height: 297mm', `height: ${printedPageHeightMm}mm`);

  const style = page.createElement('style');
  style.id = printStyleId;
  style.textContent = printStyleText(pageRule, rest);
  const root = page.createElement('div');
  root.id = printRootId;
  root.innerHTML = parsed.body.innerHTML.trim();

  page.head.appendChild(style);
  page.body.appendChild(root);
  return () => {
    root.remove();
    style.remove();
  };
}

/**
 * Resolves once the window has drawn what the page shows now: a second animation frame
 * begins only after the first has been painted. The view draws nothing while the host
 * prints, so whatever is on screen when printing starts stays there until it ends.
 */
function windowPainted() {
  const view = globalThis.document.defaultView;
  return new Promise((resolve) => {
    const limit = view.setTimeout(resolve, paintWaitLimitMs);
    view.requestAnimationFrame(() =>
      view.requestAnimationFrame(() => {
        view.clearTimeout(limit);
        resolve();
      }),
    );
  });
}

/**
 * Resolves once every face of the page's style sheets is loaded. A face loads only when
 * text on screen first needs it, and the print root is laid out for print alone: a
 * face still loading as the page is printed would leave its characters blank.
 */
export function printFacesLoaded() {
  const faces = globalThis.document?.fonts;
  return faces ? Promise.all([...faces].map((face) => face.load())) : Promise.resolve();
}

/**
 * Prints `printHtml` into `target.filename` in `target.directory`.
 * @param {string} printHtml
 * @param {{ directory: string, filename: string }} target
 * @returns {Promise<{ path: string }>}
 */
export async function exportPdf(printHtml, target) {
  const remove = installPrintRoot(printHtml);
  try {
    await printFacesLoaded();
    await windowPainted();
    const path = await invokeCommand('save_pdf_in_directory', {
      directory: target.directory,
      fileName: target.filename,
    });
    return { path };
  } finally {
    remove();
  }
}
