// Head-and-tail line selection over the stream of kept lines, and the summary of one run.

const DEFAULT_LIMIT = 3000;
const SELECTION_MODES = ['head-tail', 'continuous'];

const LIMIT_ERROR = 'selection limit must be a positive integer';
const SPLIT_ERROR = 'headLines + tailLines must equal the selection limit';

const isCount = (value) => Number.isInteger(value) && value >= 0;

/**
 * A copy of a line that shares no storage with the text it was cut from. Script engines
 * keep a substring as a view of its whole source text, so a held line would otherwise keep
 * its entire file alive: a selection of one line from each of many large files would hold
 * all of those files. Concatenating makes a rope, and slicing a rope first flattens it into
 * fresh storage of the line's own length.
 */
export const detachedLine = (line) => (' ' + line).slice(1);

/**
 * Cuts a stream of lines to its first `headLimit` and last `tailLimit` lines ("head-tail")
 * or its first `limit` lines ("continuous"), holding only a bounded number of lines.
 * Both buffers grow as lines arrive, so a huge limit costs nothing until lines come.
 */
export class LineSelector {
  /** @param {{limit?: number, mode?: string, headLines?: number, tailLines?: number}} [options] */
  constructor(options = {}) {
    const given = options ?? {};
    const limit = given.limit ?? DEFAULT_LIMIT;
    if (!Number.isInteger(limit) || limit <= 0) throw new Error(LIMIT_ERROR);

    const mode = given.mode ?? 'head-tail';
    if (!SELECTION_MODES.includes(mode)) throw new Error(`unknown selection mode: ${mode}`);

    const headLines = given.headLines ?? Math.floor(limit / 2);
    const tailLines = given.tailLines ?? limit - headLines;
    if (!isCount(headLines) || !isCount(tailLines) || headLines + tailLines !== limit) {
      throw new Error(SPLIT_ERROR);
    }

    this.mode = mode;
    this.limit = limit;
    this.headLimit = headLines;
    this.tailLimit = tailLines;
    this.head = [];
    // The ring only exists where a tail is kept; it fills by appending until it holds
    // `tailLimit` lines and is overwritten in place from then on.
    this.tail = [];
    this.keepsTail = mode === 'head-tail' && tailLines > 0;
    this.tailIndex = 0;
    this.tailCount = 0;
    // How many of the ring slots written last may hold a line that still shares storage.
    this.sharedInTail = 0;
    this.totalLines = 0;
  }

  /** @param {string} text */
  push(text) {
    return this.hold(detachedLine(text), true);
  }

  /**
   * Like `push`, for a line that may still share storage with the text it was cut from.
   * The ring keeps such a line as it is until `detachShared` or `finish`, so the many
   * lines that leave the ring again before then are never copied; the head, which keeps
   * what it takes, copies at once.
   * @param {string} text
   */
  pushShared(text) {
    return this.hold(text, false);
  }

  /** Takes one line into the head and the ring; `detached` says it shares no storage. */
  hold(line, detached) {
    this.totalLines += 1;
    if (this.head.length < this.limit) this.head.push(detached ? line : detachedLine(line));
    if (this.keepsTail) {
      if (this.tailCount < this.tailLimit) {
        this.tail.push(line);
        this.tailCount += 1;
      } else {
        this.tail[this.tailIndex] = line;
      }
      this.tailIndex = this.tailIndex + 1 === this.tailLimit ? 0 : this.tailIndex + 1;
      // A copied line written after shared ones still moves them one slot back, so the
      // count of slots to copy grows with it.
      if (!detached || this.sharedInTail > 0) {
        this.sharedInTail = Math.min(this.sharedInTail + 1, this.tailLimit);
      }
    }
    return this;
  }

  /** Copies the shared lines the ring still holds, so that none keeps its text alive. */
  detachShared() {
    for (let back = 1; back <= this.sharedInTail; back += 1) {
      const slot = (this.tailIndex - back + this.tailLimit) % this.tailLimit;
      this.tail[slot] = detachedLine(this.tail[slot]);
    }
    this.sharedInTail = 0;
    return this;
  }

  /** The lines held in the ring, oldest first. */
  tailInOrder() {
    if (this.tailCount < this.tailLimit) return this.tail.slice(0, this.tailCount);
    return this.tail.slice(this.tailIndex).concat(this.tail.slice(0, this.tailIndex));
  }

  finish() {
    this.detachShared();
    const truncated = this.totalLines > this.limit;
    const lines =
      this.mode === 'head-tail' && truncated
        ? this.head.slice(0, this.headLimit).concat(this.tailInOrder())
        : this.head.slice();
    return {
      lines,
      totalLines: this.totalLines,
      selectedLines: lines.length,
      omittedLines: this.totalLines - lines.length,
      mode: this.mode,
      truncated,
    };
  }
}

const SELECTION_FIELDS = [
  'totalLines',
  'selectedLines',
  'omittedLines',
  'commentLines',
  'blankLines',
  'mode',
  'truncated',
];

const copyRecords = (records) => records.map((record) => ({ ...record }));

/** A new, empty summary of one extraction run. */
export function createSummary() {
  const files = { total: 0, included: 0, ignored: 0, skipped: 0 };
  /** @type {Map<string, {files: number, lines: number}>} */
  const languages = new Map();
  const selection = {
    totalLines: 0,
    selectedLines: 0,
    omittedLines: 0,
    commentLines: 0,
    blankLines: 0,
    mode: 'head-tail',
    truncated: false,
  };
  const ignored = [];
  const skipped = [];
  const warnings = [];

  const summary = {
    files,
    languages,
    selection,
    ignored,
    skipped,
    warnings,

    considerFile() {
      files.total += 1;
    },

    includeFile(languageId, lineCount = 0) {
      const id = languageId || 'unknown';
      let entry = languages.get(id);
      if (!entry) {
        entry = { files: 0, lines: 0 };
        languages.set(id, entry);
      }
      files.included += 1;
      entry.files += 1;
      entry.lines += lineCount ?? 0;
    },

    ignoreFile(path, reason = 'ignored') {
      files.ignored += 1;
      ignored.push({ path, reason: reason ?? 'ignored' });
    },

    skipFile(path, reason = 'skipped') {
      files.skipped += 1;
      skipped.push({ path, reason: reason ?? 'skipped' });
    },

    setSelection(figures = {}) {
      for (const key of SELECTION_FIELDS) {
        if (figures?.[key] !== undefined && figures[key] !== null) selection[key] = figures[key];
      }
    },

    warn(message, path = '') {
      warnings.push({ message, path: path ?? '' });
    },

    counts() {
      return {
        files: { ...files },
        selectedLines: selection.selectedLines,
        ignored: ignored.length,
        skipped: skipped.length,
        warnings: warnings.length,
      };
    },

    toJSON() {
      // The default sort orders texts by UTF-16 code units.
      const ids = [...languages.keys()].sort();
      return {
        files: { ...files },
        languages: ids.map((id) => ({ id, ...languages.get(id) })),
        selection: { ...selection },
        ignored: copyRecords(ignored),
        skipped: copyRecords(skipped),
        warnings: copyRecords(warnings),
        counts: summary.counts(),
      };
    },
  };
  return summary;
}
