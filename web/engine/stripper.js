// Comment and blank-line stripper: a line-by-line state machine over one file's text,
// driven by the file's language profile. Pure: nothing is kept between calls.

import { isBlank, isWhiteSpace, isWordChar } from './characters.js';
import {
  endsCommentBlock,
  isHeredocEnd,
  matchWholeLineComment,
  openCppRawString,
  openHereString,
  openHeredoc,
  openLuaLongBracket,
  openRustRawString,
  openVerbatimString,
  scanRegexLiteral,
  takeRustQuote,
} from './stripper-rules.js';

const LINE_BREAK = /\r\n|\r|\n/;
const HEREDOC_SPECIALS = new Set(['php', 'shell', 'ruby']);

/** Drops trailing spaces and tabs only; other white space at the end stays. */
function withoutTrailingBlanks(text) {
  let end = text.length;
  while (end > 0) {
    const code = text.charCodeAt(end - 1);
    if (code !== 0x20 && code !== 0x09) break;
    end -= 1;
  }
  return end === text.length ? text : text.slice(0, end);
}

export function newStripState() {
  return { mode: 'code', block: null, string: null, heredoc: null, powershellClose: null };
}

/** The rule whose `open` the line begins with at `position`: longest first, then list order. */
function longestOpener(rules, line, position) {
  let best = null;
  for (const rule of rules ?? []) {
    if ((best === null || rule.open.length > best.open.length)
      && line.startsWith(rule.open, position)) {
      best = rule;
    }
  }
  return best;
}

export function matchBlockComment(rules, line, position) {
  return longestOpener(rules, line, position);
}

export function matchQuote(rules, line, position) {
  return longestOpener(rules, line, position);
}

function onlyWhiteSpaceBefore(line, position) {
  for (let index = position - 1; index >= 0; index -= 1) {
    if (!isWhiteSpace(line[index])) return false;
  }
  return true;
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
  for (const rule of rules ?? []) {
    if ((best === null || rule.token.length > best.token.length)
      && lineCommentApplies(rule, line, position)) {
      best = rule;
    }
  }
  return best;
}

// Per profile, the code units at which some code-mode rule can start; every other
// character is plain code and is copied in runs. Profiles are frozen, so the table
// made for one stays right.
const triggerTables = new WeakMap();

function addTrigger(table, ch) {
  table[ch.charCodeAt(0)] = 1;
}

// Every token and opener starts with an ASCII character. Only a case-insensitive token
// can be met by a non-ASCII one (U+212A lower-cases to "k"), so such profiles check
// every non-ASCII character the slow way.
const NON_ASCII = 128;

function codeTriggers(profile) {
  let table = triggerTables.get(profile);
  if (table) return table;
  table = new Uint8Array(NON_ASCII + 1);
  const starts = {
    cpp: 'R', rust: "rb'", powershell: '@', lua: '-[', php: '<', shell: '<', ruby: '<', js: '/',
  }[profile.special] ?? '';
  for (const ch of starts) addTrigger(table, ch);
  if (profile.verbatimQuotes) {
    addTrigger(table, '@');
    addTrigger(table, '$');
  }
  for (const rule of profile.blockComments ?? []) addTrigger(table, rule.open[0]);
  for (const rule of profile.quotes ?? []) addTrigger(table, rule.open[0]);
  for (const rule of profile.lineComments ?? []) {
    addTrigger(table, rule.token[0]);
    if (rule.caseInsensitive) {
      addTrigger(table, rule.token[0].toLowerCase());
      addTrigger(table, rule.token[0].toUpperCase());
      table[NON_ASCII] = 1;
    }
  }
  triggerTables.set(profile, table);
  return table;
}

function isTrigger(table, line, position) {
  const code = line.charCodeAt(position);
  return table[code < NON_ASCII ? code : NON_ASCII] === 1;
}

/**
 * Runs a block comment on from `position`: nested openers deepen it, the closer that
 * brings the depth to 0 returns to code. Answers the new position.
 */
function blockStep(line, position, state) {
  const block = state.block;
  let index = position;
  for (;;) {
    const close = line.indexOf(block.close, index);
    const open = block.nested ? line.indexOf(block.open, index) : -1;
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

/** Runs a string on until it closes or the line ends. Answers [text added, new position]. */
function stringStep(line, position, state) {
  const { close, escape, doubled } = state.string;
  const closeStart = close.charCodeAt(0);
  const escapeCode = escape === null ? -1 : escape.charCodeAt(0);
  const end = line.length;
  let index = position;
  while (index < end) {
    const code = line.charCodeAt(index);
    if (code === escapeCode) {
      index = Math.min(index + 2, end);
    } else if (code !== closeStart || !line.startsWith(close, index)) {
      index += 1;
    } else if (doubled && line.startsWith(close, index + close.length)) {
      index += 2 * close.length;
    } else {
      index += close.length;
      state.mode = 'code';
      state.string = null;
      break;
    }
  }
  return [line.slice(position, index), index];
}

/**
 * One step in code: the rules in their fixed order at `position`. Answers
 * `{ text, position, comment, stop }`. `stop` ends the line: "here-string" and "heredoc"
 * when an opener took the rest of it, "dropped" when a line comment did.
 */
function codeStep(line, position, profile, state, textSoFar) {
  const special = profile.special;
  let taken = null;
  if (special === 'cpp') taken = openCppRawString(line, position, state);
  else if (special === 'rust') {
    taken = openRustRawString(line, position, state);
    if (!taken && line[position] === "'") taken = takeRustQuote(line, position);
  }
  taken ??= openVerbatimString(line, position, profile, state);
  if (taken) return { text: taken.text, position: position + taken.consumed };

  if (special === 'powershell') {
    taken = openHereString(line, position, state);
    if (taken) return { text: taken.text, position: line.length, stop: 'here-string' };
  } else if (special === 'lua') {
    taken = openLuaLongBracket(line, position, state);
    if (taken) {
      return { text: taken.text, position: position + taken.consumed, comment: taken.comment };
    }
  } else if (HEREDOC_SPECIALS.has(special)) {
    taken = openHeredoc(line, position, profile, state);
    if (taken) return { text: taken.text, position: line.length, stop: 'heredoc' };
  }

  const block = matchBlockComment(profile.blockComments, line, position);
  if (block) {
    state.mode = 'block';
    state.block = { open: block.open, close: block.close, nested: block.nested === true, depth: 1 };
    return { text: '', position: position + block.open.length, comment: true };
  }
  if (matchLineComment(profile.lineComments, line, position)) {
    return { text: '', position: line.length, comment: true, stop: 'dropped' };
  }
  if (special === 'js' && line[position] === '/') {
    const literal = scanRegexLiteral(line, position, textSoFar);
    if (literal) return { text: literal, position: position + literal.length };
  }
  const quote = matchQuote(profile.quotes, line, position);
  if (quote) {
    state.mode = 'string';
    state.string = {
      open: quote.open,
      close: quote.close,
      escape: quote.escape === undefined ? '\\' : quote.escape,
      multiline: quote.multiline === true,
      doubled: quote.doubled === true,
    };
    return { text: quote.open, position: position + quote.open.length };
  }
  return { text: line[position], position: position + 1 };
}

const wholeLine = (text, protectBlank) => ({ text, comment: false, protectBlank });
const commentLine = () => ({ text: '', comment: true, protectBlank: false });

/** Strips one line (without its break) and moves `state` on to the next line. */
export function stripLine(line, profile, state) {
  switch (state.mode) {
    case 'heredoc':
      if (isHeredocEnd(line, state.heredoc)) {
        state.mode = 'code';
        state.heredoc = null;
      }
      return wholeLine(line, true);
    case 'powershell-here':
      if (line.startsWith(state.powershellClose)) {
        state.mode = 'code';
        state.powershellClose = null;
      }
      return wholeLine(line, true);
    case 'ruby-block':
    case 'perl-pod':
    case 'matlab-block':
      if (endsCommentBlock(state.mode, line)) state.mode = 'code';
      return commentLine();
    case 'perl-end':
      return commentLine();
    case 'code':
      if (matchWholeLineComment(line, profile, state)) return commentLine();
      break;
    default:
      break;
  }

  const beganInString = state.mode === 'string';
  const triggers = codeTriggers(profile);
  const end = line.length;
  let comment = state.mode === 'block';
  let text = '';
  let position = 0;
  while (position < end) {
    if (state.mode === 'block') {
      position = blockStep(line, position, state);
    } else if (state.mode === 'string') {
      const [added, next] = stringStep(line, position, state);
      text += added;
      position = next;
    } else {
      let run = position;
      while (run < end && !isTrigger(triggers, line, run)) run += 1;
      if (run > position) {
        text += line.slice(position, run);
        position = run;
        continue;
      }
      const step = codeStep(line, position, profile, state, text);
      text += step.text;
      position = step.position;
      if (step.comment) comment = true;
      if (step.stop === 'here-string') return { text, comment, protectBlank: true };
      if (step.stop === 'heredoc') return { text, comment, protectBlank: false };
      if (step.stop === 'dropped') break;
    }
  }
  const endsInMultilineString = state.mode === 'string' && state.string.multiline;
  if (state.mode === 'string' && !state.string.multiline) {
    state.mode = 'code';
    state.string = null;
  }
  return { text, comment, protectBlank: beganInString || endsInMultilineString };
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
  const strip = removeComments && profile;
  const state = newStripState();
  const lines = [];
  let commentLines = 0;
  let blankLines = 0;
  for (const line of String(text ?? '').split(LINE_BREAK)) {
    const result = strip
      ? stripLine(line, profile, state)
      : { text: line, comment: false, protectBlank: false };
    if (isBlank(result.text)) {
      if (result.comment) commentLines += 1;
      else blankLines += 1;
      if (result.protectBlank) lines.push(result.text);
      else if (!removeBlankLines) lines.push(withoutTrailingBlanks(result.text));
    } else {
      lines.push(withoutTrailingBlanks(result.text));
    }
  }
  return { lines, commentLines, blankLines };
}
