// The Word road's engine work phase by phase over any ProjectSource: listing, reading,
// decoding and admission, language detection and stripping, selection and pages, and
// the Word package; and the extraction against its reads and its engine work apart.
// Runs under Node over the disk and in the web view over the bridge.

import { admitFile } from '../../web/engine/decoding.js';
import { paginate } from '../../web/engine/layout.js';
import { runExtraction } from '../../web/engine/pipeline.js';
import { scanProject } from '../../web/engine/scan.js';
import { LineSelector } from '../../web/engine/selection.js';
import { detectLanguage } from '../../web/engine/languages.js';
import { stripComments } from '../../web/engine/stripper.js';
import { generateDocx } from '../../web/writers/index.js';

export async function timePhases(source) {
  const ms = { listing: 0, reading: 0, decoding: 0, stripping: 0, selecting: 0, writing: 0 };
  let started = performance.now();
  const { files } = await scanProject(source, {});
  ms.listing = performance.now() - started;

  const selector = new LineSelector({ limit: 3000, mode: 'head-tail' });
  let bytesRead = 0;
  for (const file of files) {
    started = performance.now();
    const bytes = await source.readFile(file);
    bytesRead += bytes.length;
    const read = performance.now();
    const admission = admitFile({ path: file.path, bytes, encoding: 'auto' });
    const decoded = performance.now();
    ms.reading += read - started;
    ms.decoding += decoded - read;
    if (admission.skip) continue;
    const profile = detectLanguage(file.path, admission.text);
    const { lines } = stripComments(admission.text, profile ?? null, {
      removeComments: true,
      removeBlankLines: true,
      includeUnknown: true,
    });
    const stripped = performance.now();
    ms.stripping += stripped - decoded;
    for (const line of lines) selector.push(line);
    ms.selecting += performance.now() - stripped;
  }
  started = performance.now();
  const selection = selector.finish();
  const model = paginate(selection.lines, { linesPerPage: 50 });
  ms.selecting += performance.now() - started;

  started = performance.now();
  const docx = await generateDocx(model, {});
  ms.writing = performance.now() - started;
  return { ms, files: files.length, bytesRead, pages: model.pageCount, docxBytes: docx.length };
}

/**
 * The extraction of the Word road over `source`, and its two halves apart: the listing;
 * the whole extraction; only reading the files that it reads, `inFlight` at a time (in
 * one call each time where the source reads many at once); and the engine over the same
 * contents already in memory (the source's replies kept as they came). Times in ms.
 */
export async function splitPhases(source, { inFlight = 64 } = {}) {
  let started = performance.now();
  const listing = await source.listFiles();
  const ms = { listing: performance.now() - started };

  const read = [];
  const recording = {
    ...source,
    readFile: (file) => (read.push(file), source.readFile(file)),
    ...(source.readFiles && { readFiles: (files) => (read.push(...files), source.readFiles(files)) }),
  };
  started = performance.now();
  await runExtraction({ source: recording });
  ms.extraction = performance.now() - started;

  const contents = new Map();
  started = performance.now();
  for (let next = 0; next < read.length; next += inFlight) {
    const files = read.slice(next, next + inFlight);
    const readings = source.readFiles ? source.readFiles(files) : files.map((file) => source.readFile(file));
    const settled = await Promise.all(readings.map((reading) => reading.catch((failure) => failure)));
    files.forEach((file, index) => contents.set(file.path, settled[index]));
  }
  ms.reads = performance.now() - started;

  const inMemory = {
    listFiles: async () => listing,
    readFile: async (file) => {
      const content = contents.get(file.path);
      if (content instanceof Error) throw content;
      return content;
    },
  };
  started = performance.now();
  await runExtraction({ source: inMemory });
  ms.engine = performance.now() - started;
  return ms;
}
