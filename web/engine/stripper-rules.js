// Language-specific recognisers the stripper calls at fixed points of its scan. Each
// decides on its own line alone. An opener either declines (null) or sets the state and
// answers `{ text, consumed }`: the text to add and how many code units it took.

import {
  WHITE_SPACE_CLASS, isAsciiLetter, isWhiteSpace, isWordChar, lastNonBlankIndex, trimWhiteSpace,
} from './characters.js';
import { keptIndexOf, newKeptSearch } from './kept-search.js';

const COMMENT_LINE = Object.freeze({ text: '', comment: true });

const endsWord = (line, index) => index >= line.length || !isWordChar(line[index]);

/** Index of the first character that is not white space (the line length when none). */
function indentOf(line) {
  let index = 0;
  while (index < line.length && isWhiteSpace(line[index])) index += 1;
  return index;
}

function openString(state, open, close, doubled = false) {
  state.mode = 'string';
  state.string = { open, close, escape: null, multiline: true, doubled };
}

/**
 * Comment lines recognised by how the line starts, tried on a line that begins in code.
 * Answers an empty comment line or null; may enter a comment-block mode.
 */
export function matchWholeLineComment(line, profile, state) {
  if (profile.fixedForm && (line[0] === 'C' || line[0] === 'c' || line[0] === '*')) {
    return COMMENT_LINE;
  }
  switch (profile.special) {
    case 'cobol':
      return line.length > 6 && (line[6] === '*' || line[6] === '/') ? COMMENT_LINE : null;
    case 'vb': {
      const start = indentOf(line);
      const isRem = line.slice(start, start + 3).toLowerCase() === 'rem' && endsWord(line, start + 3);
      return isRem ? COMMENT_LINE : null;
    }
    case 'ruby':
      if (!line.startsWith('=begin')) return null;
      state.mode = 'ruby-block';
      return COMMENT_LINE;
    case 'perl':
      if ((line.startsWith('__END__') && endsWord(line, 7))
        || (line.startsWith('__DATA__') && endsWord(line, 8))) {
        state.mode = 'perl-end';
        return COMMENT_LINE;
      }
      if (line.startsWith('=cut') && endsWord(line, 4)) return COMMENT_LINE;
      if (line[0] === '=' && line.length > 1 && isAsciiLetter(line[1])) {
        state.mode = 'perl-pod';
        return COMMENT_LINE;
      }
      return null;
    case 'matlab':
      if (!line.startsWith('%{', indentOf(line))) return null;
      state.mode = 'matlab-block';
      return COMMENT_LINE;
    default:
      return null;
  }
}

/** Whether a line that begins in a comment-block mode ends that mode. */
export function endsCommentBlock(mode, line) {
  switch (mode) {
    case 'ruby-block': return line.startsWith('=end');
    case 'perl-pod': return line.startsWith('=cut');
    case 'matlab-block': return line.startsWith('%}', indentOf(line));
    default: return false;
  }
}

/**
 * C++ `R"delim(`: closed by `)delim"`. The delimiter is taken as written. `parens` keeps
 * the search for `(` between the calls for one line.
 */
export function openCppRawString(line, position, state, parens = newKeptSearch()) {
  if (!line.startsWith('R"', position)) return null;
  const paren = keptIndexOf(parens, line, '(', position + 2);
  if (paren < 0) return null;
  const delimiter = line.slice(position + 2, paren);
  const text = line.slice(position, paren + 1);
  openString(state, text, `)${delimiter}"`);
  return { text, consumed: text.length };
}

const RUST_RAW_OPENER = /b?r(#*)"/y;

/** Rust `r"`, `r#"`…, `br"`: closed by a quote and as many `#`. */
export function openRustRawString(line, position, state) {
  const ch = line[position];
  if (ch !== 'r' && ch !== 'b') return null;
  RUST_RAW_OPENER.lastIndex = position;
  const found = RUST_RAW_OPENER.exec(line);
  if (!found) return null;
  openString(state, found[0], `"${found[1]}`);
  return { text: found[0], consumed: found[0].length };
}

/**
 * At a `'` in Rust: a character literal (`'x'`, `'\n'`) is taken whole, anything else
 * (a lifetime) takes the `'` alone. A `'` never opens a string there.
 */
export function takeRustQuote(line, position) {
  const next = line[position + 1];
  let length = 1;
  if (next === '\\' && position + 2 < line.length && line[position + 3] === "'") length = 4;
  else if (next !== undefined && next !== "'" && next !== '\\' && line[position + 2] === "'") {
    length = 3;
  }
  return { text: line.slice(position, position + length), consumed: length };
}

const VERBATIM_OPENERS = ['$@"', '@$"', '@"'];

/** `@"`, `$@"`, `@$"`: no escapes, `""` stands for a quote, may span lines. */
export function openVerbatimString(line, position, profile, state) {
  if (!profile.verbatimQuotes) return null;
  const ch = line[position];
  if (ch !== '@' && ch !== '$') return null;
  const opener = VERBATIM_OPENERS.find((candidate) => line.startsWith(candidate, position));
  if (!opener) return null;
  openString(state, opener, '"', true);
  return { text: opener, consumed: opener.length };
}

/**
 * PowerShell `@"` or `@'` ending its line: the following lines are taken whole. The
 * caller may hand in the line's `lastNonBlankIndex`, worked out once for the line.
 */
export function openHereString(line, position, state, lastNonBlank = lastNonBlankIndex(line)) {
  if (line[position] !== '@') return null;
  const quote = line[position + 1];
  if (quote !== '"' && quote !== "'") return null;
  if (lastNonBlank >= position + 2) return null;
  state.mode = 'powershell-here';
  state.powershellClose = `${quote}@`;
  const text = line.slice(position);
  return { text, consumed: text.length };
}

const LUA_LONG_COMMENT = /--\[(=*)\[/y;
const LUA_LONG_STRING = /\[(=*)\[/y;

/** Lua `--[==[ … ]==]` comments and `[==[ … ]==]` strings; `comment` says which. */
export function openLuaLongBracket(line, position, state) {
  const ch = line[position];
  if (ch === '-') {
    LUA_LONG_COMMENT.lastIndex = position;
    const found = LUA_LONG_COMMENT.exec(line);
    if (!found) return null;
    state.mode = 'block';
    state.block = { open: found[0], close: `]${found[1]}]`, nested: false, depth: 1 };
    return { text: '', consumed: found[0].length, comment: true };
  }
  if (ch !== '[') return null;
  LUA_LONG_STRING.lastIndex = position;
  const found = LUA_LONG_STRING.exec(line);
  if (!found) return null;
  openString(state, found[0], `]${found[1]}]`);
  return { text: found[0], consumed: found[0].length, comment: false };
}

const IDENTIFIER = '[A-Za-z_][A-Za-z0-9_]*';
const PHP_HEREDOC = new RegExp(`<<<['"]?(${IDENTIFIER})['"]?`, 'y');
const SHELL_HEREDOC = new RegExp(
  `<<(-?)[${WHITE_SPACE_CLASS}]*(?:(${IDENTIFIER})|(['"])(${IDENTIFIER})\\3)`,
  'y',
);
const RUBY_HEREDOC = new RegExp(`<<([-~]?)(?:(${IDENTIFIER})|(['"])(${IDENTIFIER})\\3)`, 'y');

function matchHeredocOpener(line, position, special) {
  switch (special) {
    case 'php': {
      PHP_HEREDOC.lastIndex = position;
      const found = PHP_HEREDOC.exec(line);
      return found && { delimiter: found[1], kind: 'php', stripTabs: false };
    }
    case 'shell': {
      // `<<<` is a here-string: neither its first nor its second `<` opens anything.
      if (line.startsWith('<<<', position) || (position > 0 && line.startsWith('<<<', position - 1))) {
        return null;
      }
      SHELL_HEREDOC.lastIndex = position;
      const found = SHELL_HEREDOC.exec(line);
      return found && { delimiter: found[2] ?? found[4], kind: 'shell', stripTabs: found[1] === '-' };
    }
    case 'ruby': {
      RUBY_HEREDOC.lastIndex = position;
      const found = RUBY_HEREDOC.exec(line);
      return found && { delimiter: found[2] ?? found[4], kind: 'ruby', stripTabs: found[1] !== '' };
    }
    default:
      return null;
  }
}

/** Here-documents of PHP (`<<<`), shell (`<<`, `<<-`) and Ruby (`<<`, `<<-`, `<<~`). */
export function openHeredoc(line, position, profile, state) {
  if (line[position] !== '<' || line[position + 1] !== '<') return null;
  const heredoc = matchHeredocOpener(line, position, profile.special);
  if (!heredoc) return null;
  state.mode = 'heredoc';
  state.heredoc = heredoc;
  const text = line.slice(position);
  return { text, consumed: text.length };
}

/** Whether a line inside a here-document is its terminator. */
export function isHeredocEnd(line, heredoc) {
  const { delimiter } = heredoc;
  switch (heredoc.kind) {
    case 'php': {
      const trimmed = trimWhiteSpace(line);
      return trimmed === delimiter || trimmed === `${delimiter};`;
    }
    case 'ruby':
      return trimWhiteSpace(line) === delimiter;
    case 'shell':
      return (heredoc.stripTabs ? line.replace(/^\t+/, '') : line) === delimiter;
    default:
      return false;
  }
}

const REGEX_AFTER_CHARACTERS = new Set('([{=,:;!&|?+-*%~^<>');
const REGEX_AFTER_WORD = new RegExp(
  '(?:^|[^A-Za-z0-9_])(?:return|case|throw|typeof|instanceof|in|of|delete|void|new|yield|await)$',
);

/** Whether a `/` after the line's text so far may open a regular-expression literal. */
export function regexAllowedAfter(text) {
  let end = text.length;
  while (end > 0 && isWhiteSpace(text[end - 1])) end -= 1;
  if (end === 0) return true;
  if (REGEX_AFTER_CHARACTERS.has(text[end - 1])) return true;
  return REGEX_AFTER_WORD.test(text.slice(Math.max(0, end - 11), end));
}

// The longest keyword above, `instanceof`, and the character before it.
const REGEX_CONTEXT_LENGTH = 11;

/**
 * What `regexAllowedAfter` needs of a text that has grown by `piece`, from what it
 * needed of the text before: the last 11 characters up to the last one that is not white
 * space, then one space if white space followed. It answers for this as for the whole
 * text: the last such character, and the run of word characters that ends there.
 */
export function regexContextAfter(context, piece) {
  const last = lastNonBlankIndex(piece);
  if (last === -1) {
    // White space only: the first after something else is kept, as a space.
    return piece === '' || context === '' || isWhiteSpace(context[context.length - 1])
      ? context
      : `${context} `;
  }
  const upToLast = last >= REGEX_CONTEXT_LENGTH - 1
    ? piece.slice(last + 1 - REGEX_CONTEXT_LENGTH, last + 1)
    : (context + piece.slice(0, last + 1)).slice(-REGEX_CONTEXT_LENGTH);
  return last === piece.length - 1 ? upToLast : `${upToLast} `;
}

/**
 * Where a failed search for the end of a literal on this line has got to: the place it
 * would look at next and whether it is inside a character class there. `at` is -1 until
 * a search has failed. Make one for each line.
 */
export const newFailedRegexScan = () => ({ at: -1, inClass: false });

/** Moves a failed search on to `index`, as the search itself would have gone. */
function advanceFailedScan(line, failed, index) {
  let at = failed.at;
  let inClass = failed.inClass;
  while (at < index) {
    const ch = line[at];
    if (ch === '\\') {
      at += 2;
    } else {
      if (inClass) inClass = ch !== ']';
      else inClass = ch === '[';
      at += 1;
    }
  }
  failed.at = at;
  failed.inClass = inClass;
}

/**
 * The literal `/…/flags` that starts at the `/` at `position`, or null when there is none
 * on the line. With `failed` kept for the line, no stretch of it is searched twice. The
 * search is a walk whose next step depends only on the place and on whether it is inside
 * a class, so a walk that comes to the place and state of one that failed fails too. A
 * later walk starts, outside a class, at a place the failed one came to as well (the `/`
 * before it is no backslash). If the failed one was outside a class there, it is the same
 * walk. If inside, the two are in the same state after the next bracket, so only a `/`
 * before that bracket can end the literal.
 */
export function scanRegexLiteral(line, position, textSoFar, failed = null) {
  if (!regexAllowedAfter(textSoFar)) return null;
  const start = position + 1;
  let joinsFailed = false;
  if (failed !== null && failed.at !== -1) {
    advanceFailedScan(line, failed, start);
    if (failed.at === start) {
      if (!failed.inClass) return null;
      joinsFailed = true;
    }
  }
  let inClass = false;
  for (let index = start; index < line.length; index += 1) {
    const ch = line[index];
    if (ch === '\\') {
      index += 1;
    } else if (joinsFailed && (ch === '[' || ch === ']')) {
      break;
    } else if (inClass) {
      if (ch === ']') inClass = false;
    } else if (ch === '[') {
      inClass = true;
    } else if (ch === '/') {
      let end = index + 1;
      while (end < line.length && isAsciiLetter(line[end])) end += 1;
      return line.slice(position, end);
    }
  }
  if (failed !== null) {
    failed.at = start;
    failed.inClass = false;
  }
  return null;
}
