// One extraction run: from a project read through its ProjectSource to the selected
// lines laid out in pages, with a summary of what became of every file.

import { defaultOptions, loadSettings, mergeOptions } from './settings.js';
import { buildIgnoreMatcher, scanProject } from './scan.js';
import { admitFile } from './decoding.js';
import { detectLanguage } from './languages.js';
import { stripComments } from './stripper.js';
import { LineSelector, createSummary, detachedLine } from './selection.js';
import { paginate } from './layout.js';
import { createReadAhead, defaultReadAhead } from './read-ahead.js';
import { messageOf } from './failure-message.js';

const CANCEL_MESSAGE = 'Extraction cancelled';

function cancelError() {
  const error = new Error(CANCEL_MESSAGE);
  error.name = 'AbortError';
  return error;
}

function checkCancelled(signal) {
  if (signal?.aborted === true) throw cancelError();
}

// The options in force: defaults, then the settings file, then the caller's overrides,
// with the additional ignore patterns appended rather than replacing the list.
function runOptions(settingsFile, overrides) {
  const { additionalIgnorePatterns, ...optionOverrides } = overrides ?? {};
  const options = mergeOptions(defaultOptions, settingsFile, optionOverrides);
  if (Array.isArray(additionalIgnorePatterns) && additionalIgnorePatterns.length > 0) {
    options.ignorePatterns = [...(options.ignorePatterns ?? []), ...additionalIgnorePatterns];
  }
  return options;
}

// Kept lines go to the selector still sharing storage with their file's text; once the
// texts read since the selector last copied its lines pass this many code units, it
// copies them, so that the lines it holds keep at most about this much text alive.
const SHARED_TEXT_LIMIT = 1 << 20;

// Only positive infinity means "no limit"; every other value goes to the selector, which
// refuses what is not a positive integer instead of silently selecting everything.
const isUnlimited = (linesToExtract) => linesToExtract === Infinity;

// What leaves a scanned file out before it is read: the ignore test, then the filter.
// Null for a file that is to be read. Pure, so it may be asked ahead of the file in hand.
function outcomeBeforeRead(file, { matcher, filters }) {
  const decision = matcher.test(file.path);
  if (decision.ignored) return { ignored: true, reason: decision.reason };
  if (filters.size > 0 && !filters.has(file.extension) && !filters.has(file.name.toLowerCase())) {
    return { ignored: false, reason: 'filtered by extension/name' };
  }
  return null;
}

/**
 * Takes one scanned file, planned by the read-ahead, through its outcome before reading,
 * its read, admission, language detection and stripping, and records its fate in the
 * summary. Returns the stripper's result with the length of the text it came from, or
 * null when the file was left out.
 */
async function processFile({ file, decision, outcome }, run) {
  const { options, summary } = run;
  if (decision) {
    if (decision.ignored) summary.ignoreFile(file.path, decision.reason);
    else summary.skipFile(file.path, decision.reason);
    return null;
  }

  let admission;
  try {
    const read = await outcome;
    if ('failure' in read) throw read.failure;
    // Bytes, or the text of bytes below 0x80 (as the window's source reads plain ASCII).
    // Anything else, even another typed array, would be sniffed and decoded as if it were
    // bytes; a faulty source is named instead.
    if (!(read.bytes instanceof Uint8Array) && typeof read.bytes !== 'string') {
      throw new Error(`the source gave no bytes for ${file.path}`);
    }
    admission = admitFile({ path: file.path, bytes: read.bytes, encoding: options.encoding });
  } catch (failure) {
    // A failure of the whole run (the project folder replaced) is no file's reason.
    if (failure?.stopsRun === true) throw failure;
    summary.skipFile(file.path, `read error: ${messageOf(failure)}`);
    return null;
  }
  if (admission.skip) {
    summary.skipFile(file.path, admission.reason);
    return null;
  }

  const profile = detectLanguage(file.path, admission.text);
  if (!profile && options.includeUnknown === false) {
    summary.skipFile(file.path, 'unknown language');
    return null;
  }

  const stripped = stripComments(admission.text, profile ?? null, {
    removeComments: options.removeComments,
    removeBlankLines: options.removeBlankLines,
    includeUnknown: options.includeUnknown,
  });
  summary.includeFile(profile ? profile.id : 'unknown', stripped.lines.length);
  return { stripped, textLength: admission.text.length };
}

function unlimitedSelection(lines) {
  return {
    lines,
    totalLines: lines.length,
    selectedLines: lines.length,
    omittedLines: 0,
    mode: 'continuous',
    truncated: false,
  };
}

/**
 * Runs one extraction. `readAhead` bounds the reads in flight (`maxFiles`, `maxBytes`
 * of listed sizes) and, for a source that reads many files in one call, each call
 * (`callFiles`, `callBytes`); a `maxFiles` of 1 reads each file only after the previous
 * one is finished.
 * @param {{source: object, overrides?: object, onProgress?: Function, signal?: {aborted: boolean}, readAhead?: {maxFiles?: number, maxBytes?: number, callFiles?: number, callBytes?: number}}} request
 */
export async function runExtraction({ source, overrides, onProgress, signal, readAhead } = {}) {
  const report = (event) => {
    if (onProgress) onProgress(event);
  };

  checkCancelled(signal);
  // One listing serves the settings file and the scan: on a large tree a listing costs
  // seconds, and the two would only ever differ by what changed in between.
  const listing = await source.listFiles();
  const settings = await loadSettings(source, { listing });
  const options = runOptions(settings.config, overrides);
  const summary = createSummary();
  const filters = new Set((options.filters ?? []).map((entry) => String(entry).toLowerCase()));

  const scan = await scanProject(source, {
    listing,
    maxFileSizeBytes: options.maxFileSizeBytes,
    sourceRoot: options.sourceRoot,
  });
  const total = scan.files.length;
  checkCancelled(signal);
  report({ phase: 'scan', done: 0, total });

  for (const entry of scan.report.skipped) {
    summary.considerFile();
    summary.skipFile(entry.path, entry.reason);
  }

  const maxFileSize = options.maxFileSizeBytes;
  const matcher = await buildIgnoreMatcher(source, scan.files, {
    maxFileSizeBytes: maxFileSize,
    useGitignore: options.useGitignore,
    useDefaultIgnores: options.useDefaultIgnores,
    ignorePatterns: options.ignorePatterns,
    report: summary,
  });

  const selector = isUnlimited(options.linesToExtract)
    ? null
    : new LineSelector({ limit: options.linesToExtract, mode: options.selectionMode });
  const allLines = [];
  const run = { options, summary };
  const plans = createReadAhead(scan.files, {
    decide: (file) => outcomeBeforeRead(file, { matcher, filters }),
    // Every read carries the run's bound: a file that grew past it is read no further.
    read: (file) => source.readFile(file, { maxFileSize }),
    readMany:
      typeof source.readFiles === 'function'
        ? (files, { byteBudget }) => source.readFiles(files, { maxFileSize, byteBudget })
        : undefined,
    maxFiles: readAhead?.maxFiles ?? defaultReadAhead.maxFiles,
    maxBytes: readAhead?.maxBytes ?? defaultReadAhead.maxBytes,
    callFiles: readAhead?.callFiles ?? defaultReadAhead.callFiles,
    callBytes: readAhead?.callBytes ?? defaultReadAhead.callBytes,
  });
  let commentLines = 0;
  let blankLines = 0;
  let sharedText = 0;
  let done = 0;

  for (const file of scan.files) {
    checkCancelled(signal);
    summary.considerFile();
    const processed = await processFile(plans.next(), run);
    if (processed) {
      const { stripped, textLength } = processed;
      commentLines += stripped.commentLines;
      blankLines += stripped.blankLines;
      if (selector) {
        const { lines } = stripped;
        for (let index = 0; index < lines.length; index += 1) selector.pushShared(lines[index]);
        sharedText += textLength;
        if (sharedText > SHARED_TEXT_LIMIT) {
          selector.detachShared();
          sharedText = 0;
        }
      } else {
        for (const line of stripped.lines) allLines.push(detachedLine(line));
      }
    }
    done += 1;
    report({ phase: 'extract', done, total, file: file.path });
    checkCancelled(signal);
  }

  const selection = selector ? selector.finish() : unlimitedSelection(allLines);
  summary.setSelection({
    totalLines: selection.totalLines,
    selectedLines: selection.selectedLines,
    omittedLines: selection.omittedLines,
    mode: selection.mode,
    truncated: selection.truncated,
    commentLines,
    blankLines,
  });

  const model = paginate(selection.lines, {
    linesPerPage: options.linesPerPage,
    headerEnabled: options.headerEnabled,
    softwareName: options.softwareName,
    softwareVersion: options.softwareVersion,
    pageNumberEnabled: options.pageNumberEnabled,
  });
  for (const warning of model.warnings) summary.warn(warning.message, warning.path);

  report({ phase: 'done', done: total, total });
  return { model, summary, selection, options, config: settings };
}
