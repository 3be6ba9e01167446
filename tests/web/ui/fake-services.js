// Services for the window that record every call and answer like the real ones, with
// any of them replaceable per test.

export function fakeResult(options = {}, pageCount = 2, selectedLines = 60) {
  return {
    model: { pageCount, pages: [] },
    options: { headerEnabled: false, softwareName: '', softwareVersion: '', pageNumberEnabled: false, ...options },
    summary: { toJSON: () => ({ selection: { selectedLines } }) },
  };
}

export function fakeServices(overrides = {}) {
  const calls = [];
  const record = (name, answer) => async (...args) => (calls.push([name, ...args]), answer(...args));
  return {
    calls,
    createProjectSource: (root) => (calls.push(['createProjectSource', root]), { root }),
    runExtraction: record('runExtraction', ({ overrides: o }) => fakeResult(o)),
    defaultDocumentName: (options) => `${options.softwareName}${options.softwareVersion}.docx`,
    generateDocx: record('generateDocx', () => Uint8Array.of(1, 2)),
    saveOutput: record('saveOutput', ({ directory, filename }) => ({ path: `${directory}/${filename}` })),
    buildPrintHtml: (model, options) => (calls.push(['buildPrintHtml', options]), '<html>'),
    pdfHeaderText: (options) => `header:${options.softwareName}`,
    defaultPdfName: (options) => `${options.softwareName}.pdf`,
    exportPdf: record('exportPdf', (html, { directory, filename }) => ({ path: `${directory}/${filename}` })),
    pickProjectDirectory: record('pickProjectDirectory', () => null),
    openOutputDirectory: record('openOutputDirectory', () => true),
    ...overrides,
  };
}

/** A step that waits until the test lets it go, to look at the window meanwhile. */
export function held(answer) {
  let release;
  const gate = new Promise((resolve) => (release = resolve));
  const step = async (...args) => {
    await gate;
    return answer(...args);
  };
  return { step, release };
}
