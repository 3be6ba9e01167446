// Comment and blank-line stripper: a line-by-line state machine over one file's text,
// driven by the file's language profile: its comment and quote rules, and the scanners
// and whole-line rules that its tag and flags switch on (stripper-rules.js). Pure: nothing
// is kept between calls.

import { isWhiteSpace, isWhiteSpaceCode, isWordChar } from './characters.js';
import { forgetSearch, keptIndexOf, newKeptSearch } from './kept-search.js';
import {
  COMMENT_BLOCK_ENDS,
  furtherRulesOf,
  isHeredocEnd,
  matchWholeLineComment,
  newFailedRegexScan,
  regexContextAfter,
} from './stripper-rules.js';

/** Where `text` ends without its trailing spaces and tabs; other white space stays. */
function endWithoutTrailingBlanks(text) {
  let end = text.length;
  while (end > 0) {
    const code = text.charCodeAt(end - 1);
    if (code !== 0x20 && code !== 0x09) break;
    end -= 1;
  }
  return end;
}

function onlySpacesAndTabs(text, start, end) {
  for (let index = start; index < end; index += 1) {
    const code = text.charCodeAt(index);
    if (code !== 0x20 && code !== 0x09) return false;
  }
  return true;
}

/** Whether the first `end` code units of `text` are white space only. */
function onlyWhiteSpaceBefore(text, end) {
  for (let index = end - 1; index >= 0; index -= 1) {
    if (!isWhiteSpaceCode(text.charCodeAt(index))) return false;
  }
  return true;
}

/**
 * A fresh state: in code, nothing open. The markup fields say whether a tag is open,
 * the raw-text element (`script`, `style`) that the open tag starts, if any, and the one
 * whose body is being read, if any.
 */
export function newStripState() {
  return {
    mode: 'code',
    block: null,
    string: null,
    heredoc: null,
    inTag: false,
    tagOpensRawText: null,
    rawTextBody: null,
  };
}

// The rule lists are searched with plain index loops: they run at every trigger, and an
// iterator per search would be most of what the scan allocates.
const NO_RULES = Object.freeze([]);

/**
 * The block-comment or quote rule whose `open` the line begins with at `position`:
 * longest first, then list order.
 */
export function longestOpener(rules, line, position) {
  let best = null;
  const list = rules ?? NO_RULES;
  for (let index = 0; index < list.length; index += 1) {
    const rule = list[index];
    if ((best === null || rule.open.length > best.open.length)
      && line.startsWith(rule.open, position)) {
      best = rule;
    }
  }
  return best;
}

function lineCommentApplies(rule, line, position) {
  const { token } = rule;
  const found = rule.caseInsensitive
    ? line.slice(position, position + token.length).toLowerCase() === token.toLowerCase()
    : line.startsWith(token, position);
  if (!found) return false;
  if (rule.lineStartOnly && !onlyWhiteSpaceBefore(line, position)) return false;
  if (rule.whitespaceBefore && position > 0 && !isWhiteSpace(line[position - 1])) return false;
  if (rule.notAfter && position > 0 && line[position - 1] === rule.notAfter) return false;
  const after = position + token.length;
  if (rule.wordBoundary && after < line.length && isWordChar(line[after])) return false;
  return true;
}

export function matchLineComment(rules, line, position) {
  let best = null;
  const list = rules ?? NO_RULES;
  for (let index = 0; index < list.length; index += 1) {
    const rule = list[index];
    if ((best === null || rule.token.length > best.token.length)
      && lineCommentApplies(rule, line, position)) {
      best = rule;
    }
  }
  return best;
}

// Per profile, what the scan reads of it, worked out once: the scanners and whole-line
// rules it switches on, its quotes inside and outside markup tags, and the code units at which
// some code-mode rule can start (every other character is plain code and is copied in
// runs). Profiles are frozen, so what is found for one stays right.
const profileMachines = new WeakMap();

// ASCII code units are marked in `table`. A case-insensitive token can be met by a
// non-ASCII character (U+212A lower-cases to "k"), so such profiles mark the last slot and
// check every non-ASCII character the slow way; other non-ASCII triggers are listed in
// `others`.
const NON_ASCII = 128;

function addTrigger(triggers, ch) {
  const code = ch.charCodeAt(0);
  if (code < NON_ASCII) triggers.table[code] = 1;
  else if (!triggers.others.includes(ch[0])) triggers.others.push(ch[0]);
}

function triggersOf(profile, scanners) {
  const triggers = { table: new Uint8Array(NON_ASCII + 1), others: [] };
  for (const { starts } of scanners) for (const ch of starts) addTrigger(triggers, ch);
  for (const rule of profile.blockComments ?? []) addTrigger(triggers, rule.open[0]);
  for (const rule of profile.quotes ?? []) addTrigger(triggers, rule.open[0]);
  for (const rule of profile.lineComments ?? []) {
    addTrigger(triggers, rule.token[0]);
    if (rule.caseInsensitive) {
      addTrigger(triggers, rule.token[0].toLowerCase());
      addTrigger(triggers, rule.token[0].toUpperCase());
      triggers.table[NON_ASCII] = 1;
    }
  }
  return triggers;
}

function machineOf(profile) {
  let machine = profileMachines.get(profile);
  if (machine) return machine;
  const { scanners, wholeLines } = furtherRulesOf(profile);
  const quotes = profile.quotes ?? NO_RULES;
  machine = {
    scannersFirst: scanners.filter((entry) => entry.beforeComments),
    scannersLater: scanners.filter((entry) => !entry.beforeComments),
    keepsTextSoFar: scanners.some((entry) => entry.keepsTextSoFar),
    wholeLines,
    quotesInTag: quotes,
    quotesOutsideTag: quotes.some((rule) => rule.insideTag === true)
      ? quotes.filter((rule) => rule.insideTag !== true)
      : quotes,
    triggers: triggersOf(profile, scanners),
  };
  profileMachines.set(profile, machine);
  return machine;
}

/**
 * Finds the triggers of `profile` in `text`. Unless every non-ASCII character must be
 * tested, each trigger is looked up with indexOf over the whole text and the place found
 * is kept until the scan passes it, which is far quicker than testing every character;
 * otherwise the text is walked unit by unit.
 */
function triggerFinder(machine, text) {
  const { table, others } = machine.triggers;
  if (table[NON_ASCII] === 1) return { text, table, chars: null, nextAt: null };
  const chars = [];
  for (let code = 0; code < NON_ASCII; code += 1) {
    if (table[code] === 1) chars.push(String.fromCharCode(code));
  }
  chars.push(...others);
  return { text, table, chars, nextAt: Int32Array.from(chars, (ch) => text.indexOf(ch)) };
}

/** The first trigger at or after `from`, or `limit` when there is none before it. */
function nextTrigger(finder, from, limit) {
  const { text, chars, nextAt } = finder;
  if (chars === null) {
    const table = finder.table;
    let index = from;
    while (index < limit) {
      const code = text.charCodeAt(index);
      if (table[code < NON_ASCII ? code : NON_ASCII] === 1) break;
      index += 1;
    }
    return index;
  }
  let first = limit;
  for (let k = 0; k < chars.length; k += 1) {
    let at = nextAt[k];
    if (at !== -1 && at < from) {
      at = text.indexOf(chars[k], from);
      nextAt[k] = at;
    }
    if (at !== -1 && at < first) first = at;
  }
  return first;
}

/**
 * Runs a block comment on from `position`: nested openers deepen it, the closer that
 * brings the depth to 0 returns to code. Answers the new position.
 */
function blockStep(line, position, state, lineScan) {
  const block = state.block;
  let index = position;
  for (;;) {
    const close = keptIndexOf(lineScan.close, line, block.close, index);
    const open = block.nested ? keptIndexOf(lineScan.open, line, block.open, index) : -1;
    if (open >= 0 && (close < 0 || open <= close)) {
      block.depth += 1;
      index = open + block.open.length;
    } else if (close >= 0) {
      block.depth -= 1;
      index = close + block.close.length;
      if (block.depth === 0) {
        state.mode = 'code';
        state.block = null;
        return index;
      }
    } else {
      return line.length;
    }
  }
}

/**
 * Runs a string on until it closes or the line ends. Answers the new position. The
 * string goes from one escape or closer to the next (an escape character where both
 * start); a long closer is not compared again at every place it might begin.
 */
function stringStep(line, position, state, lineScan) {
  const { close, escape, doubled } = state.string;
  // Only the escape's first code unit counts; an empty closer never closes.
  const escapeChar = escape === null || escape === '' ? null : escape[0];
  if (close === '') return line.length;
  let index = position;
  for (;;) {
    const closeAt = keptIndexOf(lineScan.stringClose, line, close, index);
    if (closeAt === -1) return line.length;
    const escapeAt = escapeChar === null ? -1 : keptIndexOf(lineScan.escape, line, escapeChar, index);
    if (escapeAt !== -1 && escapeAt <= closeAt) {
      index = escapeAt + 2;
    } else if (doubled && line.startsWith(close, closeAt + close.length)) {
      index = closeAt + 2 * close.length;
    } else {
      state.mode = 'code';
      state.string = null;
      return closeAt + close.length;
    }
  }
}

/**
 * One step in code: the rules in their fixed order at `position`. Fills `step` with the
 * new `position`, `comment` and `stop`. What a step keeps of the line is always the line
 * from `position` to the new one; a step marked `comment` keeps nothing. `stop` ends the
 * line: "here-string" and "heredoc" when a scanner took the rest of it, "dropped" when a
 * line comment did. `lineScan` holds what the rules keep for the line.
 */
function codeStep(line, position, profile, machine, state, lineScan, step) {
  if (runScanners(machine.scannersFirst, line, position, state, lineScan, step)) return;
  const block = longestOpener(profile.blockComments, line, position);
  if (block) {
    state.mode = 'block';
    state.block = { open: block.open, close: block.close, nested: block.nested === true, depth: 1 };
    return took(step, position + block.open.length, true);
  }
  if (matchLineComment(profile.lineComments, line, position)) {
    return took(step, line.length, true, 'dropped');
  }
  if (runScanners(machine.scannersLater, line, position, state, lineScan, step)) return;
  const quotes = state.inTag || state.rawTextBody !== null ? machine.quotesInTag : machine.quotesOutsideTag;
  const quote = longestOpener(quotes, line, position);
  if (quote) {
    state.mode = 'string';
    state.string = {
      open: quote.open,
      close: quote.close,
      escape: quote.escape === undefined ? '\\' : quote.escape,
      multiline: quote.multiline === true,
      doubled: quote.doubled === true,
    };
    return took(step, position + quote.open.length);
  }
  return took(step, position + 1);
}

/** The first of `scanners` that takes `position` fills `step`; whether one did. */
function runScanners(scanners, line, position, state, lineScan, step) {
  for (let index = 0; index < scanners.length; index += 1) {
    const entry = scanners[index];
    const consumed = entry.open(line, position, state, lineScan);
    if (consumed > 0) {
      took(step, position + consumed, entry.comment, entry.ends);
      return true;
    }
  }
  return false;
}

function took(step, position, comment = false, stop = null) {
  step.position = position;
  step.comment = comment;
  step.stop = stop;
}

const newStep = () => ({ position: 0, comment: false, stop: null });
const newLineResult = () => ({ text: '', comment: false, protectBlank: false });

/**
 * What the scan of one line keeps between its steps, so that no search goes over the
 * same stretch of the line again: the searches for block-comment delimiters, string
 * closers, escapes and C++ raw-string parentheses, where a regular-expression search
 * failed, and the line's last non-blank character. The text kept from the line is the
 * line itself between the comments, so only the place where the piece being kept began
 * is noted (`keptFrom`); for a scanner that reads the text so far, `regexContext` is what
 * `regexAllowedAfter` needs of the text kept before that place. `lastNonBlank` is null
 * until a scanner asks for it.
 */
const newLineScan = () => ({
  open: newKeptSearch(),
  close: newKeptSearch(),
  stringClose: newKeptSearch(),
  escape: newKeptSearch(),
  parens: newKeptSearch(),
  failedRegex: newFailedRegexScan(),
  lastNonBlank: null,
  keptFrom: 0,
  regexContext: '',
});

function startLine(lineScan) {
  forgetSearch(lineScan.open);
  forgetSearch(lineScan.close);
  forgetSearch(lineScan.stringClose);
  forgetSearch(lineScan.escape);
  forgetSearch(lineScan.parens);
  lineScan.failedRegex.at = -1;
  lineScan.lastNonBlank = null;
  lineScan.keptFrom = 0;
  lineScan.regexContext = '';
}

function setResult(result, text, comment, protectBlank) {
  result.text = text;
  result.comment = comment;
  result.protectBlank = protectBlank;
}

/**
 * Strips one line into `result`, moving `state` on to the next line. The line stands at
 * `offset` in the text that `finder` searches; `step` is a record for the code steps to
 * fill and `lineScan` one for what the steps keep. They are handed in so that a whole
 * text is stripped without making them again for each line.
 */
function stripLineInto(line, offset, profile, machine, state, finder, step, lineScan, result) {
  switch (state.mode) {
    case 'heredoc':
      if (isHeredocEnd(line, state.heredoc)) {
        state.mode = 'code';
        state.heredoc = null;
      }
      return setResult(result, line, false, true);
    case 'code':
      if (matchWholeLineComment(line, machine.wholeLines, state)) return setResult(result, '', true, false);
      break;
    default:
      if (Object.hasOwn(COMMENT_BLOCK_ENDS, state.mode)) {
        if (COMMENT_BLOCK_ENDS[state.mode](line)) state.mode = 'code';
        return setResult(result, '', true, false);
      }
      break;
  }

  startLine(lineScan);
  const keepsRegexContext = machine.keepsTextSoFar;
  const beganInString = state.mode === 'string';
  const end = line.length;
  let comment = state.mode === 'block';
  // The text kept before `lineScan.keptFrom`; from there on the line is kept as it stands.
  let text = '';
  let position = 0;
  while (position < end) {
    if (state.mode === 'block') {
      position = blockStep(line, position, state, lineScan);
      lineScan.keptFrom = position;
    } else if (state.mode === 'string') {
      position = stringStep(line, position, state, lineScan);
    } else {
      const run = nextTrigger(finder, offset + position, offset + end) - offset;
      if (run > position) {
        position = run;
        continue;
      }
      codeStep(line, position, profile, machine, state, lineScan, step);
      if (step.comment) {
        const kept = line.slice(lineScan.keptFrom, position);
        text += kept;
        if (keepsRegexContext) lineScan.regexContext = regexContextAfter(lineScan.regexContext, kept);
        lineScan.keptFrom = step.position;
        comment = true;
      }
      position = step.position;
      if (step.stop === 'here-string') return setResult(result, keptText(text, line, lineScan), comment, true);
      if (step.stop === 'heredoc') return setResult(result, keptText(text, line, lineScan), comment, false);
      if (step.stop === 'dropped') break;
    }
  }
  text = keptText(text, line, lineScan);
  const endsInMultilineString = state.mode === 'string' && state.string.multiline;
  if (state.mode === 'string' && !state.string.multiline) {
    state.mode = 'code';
    state.string = null;
  }
  return setResult(result, text, comment, beganInString || endsInMultilineString);
}

/** All the text kept of the line: `text`, then the line from `keptFrom` on. */
function keptText(text, line, lineScan) {
  return lineScan.keptFrom === 0 ? line : text + line.slice(lineScan.keptFrom);
}

/** Strips one line (without its break) and moves `state` on to the next line. */
export function stripLine(line, profile, state) {
  const result = newLineResult();
  const machine = machineOf(profile);
  const finder = triggerFinder(machine, line);
  stripLineInto(line, 0, profile, machine, state, finder, newStep(), newLineScan(), result);
  return result;
}

/**
 * Whether a line that begins inside the open block comment stays inside it to its end:
 * neither the closer nor, in a nesting comment, an opener starts before `lineEnd`. The
 * text is searched as a whole and the places found are kept in `scan`, so that the lines
 * of a long comment are passed over without being cut out one by one.
 */
function staysInBlock(text, lineStart, lineEnd, block, scan) {
  const closeAt = keptIndexOf(scan.close, text, block.close, lineStart);
  if (closeAt !== -1 && closeAt < lineEnd) return false;
  const openAt = block.nested ? keptIndexOf(scan.open, text, block.open, lineStart) : -1;
  return openAt === -1 || openAt >= lineEnd;
}

/**
 * The output lines of one file with its comment and blank lines counted. Without a
 * profile the text passes unstripped, unless `includeUnknown` is false.
 */
export function stripComments(text, profile, options) {
  const removeComments = options?.removeComments !== false;
  const removeBlankLines = options?.removeBlankLines !== false;
  if (!profile && options?.includeUnknown === false) {
    return { lines: [], commentLines: 0, blankLines: 0 };
  }
  const strip = Boolean(removeComments && profile);
  const source = String(text ?? '');
  const length = source.length;
  const state = newStripState();
  const machine = strip ? machineOf(profile) : null;
  const finder = strip ? triggerFinder(machine, source) : null;
  const blanksTrigger = strip && (finder.table[0x20] === 1 || finder.table[0x09] === 1);
  const step = newStep();
  const result = newLineResult();
  const blockScan = { close: newKeptSearch(), open: newKeptSearch() };
  const lineScan = newLineScan();
  const lines = [];
  let commentLines = 0;
  let blankLines = 0;
  // Lines end at CR LF, a lone CR or a lone LF. The next of each break character is
  // looked up only once the scan has passed the last one found.
  let nextLf = source.indexOf('\n');
  let nextCr = source.indexOf('\r');
  let lineStart = 0;
  for (;;) {
    if (nextLf !== -1 && nextLf < lineStart) nextLf = source.indexOf('\n', lineStart);
    if (nextCr !== -1 && nextCr < lineStart) nextCr = source.indexOf('\r', lineStart);
    let lineEnd = length;
    let nextStart = -1;
    if (nextLf !== -1 && (nextCr === -1 || nextLf < nextCr)) {
      lineEnd = nextLf;
      nextStart = nextLf + 1;
    } else if (nextCr !== -1) {
      lineEnd = nextCr;
      nextStart = source.charCodeAt(nextCr + 1) === 0x0a ? nextCr + 2 : nextCr + 1;
    }

    if (strip && state.mode === 'block' && staysInBlock(source, lineStart, lineEnd, state.block, blockScan)) {
      // The line is all comment: blank, marked as a comment, with nothing to keep.
      commentLines += 1;
      if (!removeBlankLines) lines.push('');
    } else if ((!strip || (state.mode === 'code' && !blanksTrigger))
      && onlySpacesAndTabs(source, lineStart, lineEnd)) {
      // No rule starts at a space or tab, so such a line in code stays as it is: blank.
      blankLines += 1;
      if (!removeBlankLines) lines.push('');
    } else {
      const line = source.slice(lineStart, lineEnd);
      if (strip) stripLineInto(line, lineStart, profile, machine, state, finder, step, lineScan, result);
      else setResult(result, line, false, false);
      const kept = result.text;
      const keptEnd = endWithoutTrailingBlanks(kept);
      const trimmed = keptEnd === kept.length ? kept : kept.slice(0, keptEnd);
      if (onlyWhiteSpaceBefore(kept, keptEnd)) {
        if (result.comment) commentLines += 1;
        else blankLines += 1;
        if (result.protectBlank) lines.push(kept);
        else if (!removeBlankLines) lines.push(trimmed);
      } else {
        lines.push(trimmed);
      }
    }

    if (nextStart === -1) break;
    lineStart = nextStart;
  }
  return { lines, commentLines, blankLines };
}
