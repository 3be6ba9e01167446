// Language-specific rules of the stripper, as tables: the scanners the code step tries, the
// rules that make a whole line a comment, the end tests of the comment-block modes, the
// forms of here-documents and here-strings, and which of them a profile's tag and flags
// switch on. Each rule decides on its own line alone. A scanner either declines (0) or
// sets the state and answers how many code units it took.

import {
  WHITE_SPACE_CLASS, isAsciiLetter, isWhiteSpace, isWordChar, lastNonBlankIndex, trimWhiteSpace,
} from './characters.js';
import { keptIndexOf, newKeptSearch } from './kept-search.js';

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

function perlDocumentation(line) {
  if ((line.startsWith('__END__') && endsWord(line, 7))
    || (line.startsWith('__DATA__') && endsWord(line, 8))) {
    return 'perl-end';
  }
  if (line.startsWith('=cut') && endsWord(line, 4)) return 'code';
  if (line[0] === '=' && line.length > 1 && isAsciiLetter(line[1])) return 'perl-pod';
  return null;
}

/**
 * Rules that make a line beginning in code a comment line by how it starts, in the order
 * they are tried. Each answers the mode the next line begins in, or null when the line is
 * not such a comment.
 */
const WHOLE_LINE_RULES = Object.freeze([
  ['fixed-form', (line) => (line[0] === 'C' || line[0] === 'c' || line[0] === '*' ? 'code' : null)],
  ['cobol-indicator', (line) => (line.length > 6 && (line[6] === '*' || line[6] === '/') ? 'code' : null)],
  ['rem-line', (line) => {
    const start = indentOf(line);
    return line.slice(start, start + 3).toLowerCase() === 'rem' && endsWord(line, start + 3) ? 'code' : null;
  }],
  ['begin-block', (line) => (line.startsWith('=begin') ? 'ruby-block' : null)],
  ['perl-documentation', perlDocumentation],
  ['percent-brace-block', (line) => (line.startsWith('%{', indentOf(line)) ? 'matlab-block' : null)],
]);

/** Whether a line that begins in a comment-block mode ends that mode; `perl-end` never ends. */
export const COMMENT_BLOCK_ENDS = Object.freeze({
  'ruby-block': (line) => line.startsWith('=end'),
  'perl-pod': (line) => line.startsWith('=cut'),
  'matlab-block': (line) => line.startsWith('%}', indentOf(line)),
  'perl-end': () => false,
});

/**
 * Whether `line`, beginning in code, is a comment line by one of `rules`; the rule that
 * takes it may enter a comment-block mode.
 */
export function matchWholeLineComment(line, rules, state) {
  for (let index = 0; index < rules.length; index += 1) {
    const mode = rules[index](line);
    if (mode !== null) {
      state.mode = mode;
      return true;
    }
  }
  return false;
}

/**
 * C++ `R"delim(`: closed by `)delim"`. The delimiter is taken as written. `parens` keeps
 * the search for `(` between the calls for one line.
 */
export function openCppRawString(line, position, state, parens = newKeptSearch()) {
  if (!line.startsWith('R"', position)) return 0;
  const paren = keptIndexOf(parens, line, '(', position + 2);
  if (paren < 0) return 0;
  const delimiter = line.slice(position + 2, paren);
  openString(state, line.slice(position, paren + 1), `)${delimiter}"`);
  return paren + 1 - position;
}

const RUST_RAW_OPENER = /b?r(#*)"/y;

/** Rust `r"`, `r#"`…, `br"`: closed by a quote and as many `#`. */
export function openRustRawString(line, position, state) {
  const ch = line[position];
  if (ch !== 'r' && ch !== 'b') return 0;
  RUST_RAW_OPENER.lastIndex = position;
  const found = RUST_RAW_OPENER.exec(line);
  if (!found) return 0;
  openString(state, found[0], `"${found[1]}`);
  return found[0].length;
}

/**
 * At a `'` in Rust: a character literal (`'x'`, `'\n'`) is taken whole, anything else
 * (a lifetime) takes the `'` alone. A `'` never opens a string there.
 */
export function takeRustQuote(line, position) {
  if (line[position] !== "'") return 0;
  const next = line[position + 1];
  if (next === '\\' && position + 2 < line.length && line[position + 3] === "'") return 4;
  if (next !== undefined && next !== "'" && next !== '\\' && line[position + 2] === "'") return 3;
  return 1;
}

const VERBATIM_OPENERS = ['$@"', '@$"', '@"'];

/** `@"`, `$@"`, `@$"`: no escapes, `""` stands for a quote, may span lines. */
export function openVerbatimString(line, position, state) {
  const ch = line[position];
  if (ch !== '@' && ch !== '$') return 0;
  const opener = VERBATIM_OPENERS.find((candidate) => line.startsWith(candidate, position));
  if (!opener) return 0;
  openString(state, opener, '"', true);
  return opener.length;
}

const LUA_LONG_COMMENT = /--\[(=*)\[/y;
const LUA_LONG_STRING = /\[(=*)\[/y;

/** Lua `--[==[ … ]==]`: a comment closed by the same brackets and `=`s. */
export function openLuaLongComment(line, position, state) {
  if (line[position] !== '-') return 0;
  LUA_LONG_COMMENT.lastIndex = position;
  const found = LUA_LONG_COMMENT.exec(line);
  if (!found) return 0;
  state.mode = 'block';
  state.block = { open: found[0], close: `]${found[1]}]`, nested: false, depth: 1 };
  return found[0].length;
}

/** Lua `[==[ … ]==]`: a string closed by the same brackets and `=`s. */
export function openLuaLongString(line, position, state) {
  if (line[position] !== '[') return 0;
  LUA_LONG_STRING.lastIndex = position;
  const found = LUA_LONG_STRING.exec(line);
  if (!found) return 0;
  openString(state, found[0], `]${found[1]}]`);
  return found[0].length;
}

const IDENTIFIER = '[A-Za-z_][A-Za-z0-9_]*';
const PHP_HEREDOC = new RegExp(`<<<['"]?(${IDENTIFIER})['"]?`, 'y');
const SHELL_HEREDOC = new RegExp(
  `<<(-?)[${WHITE_SPACE_CLASS}]*(?:(${IDENTIFIER})|(['"])(${IDENTIFIER})\\3)`,
  'y',
);
const RUBY_HEREDOC = new RegExp(`<<([-~]?)(?:(${IDENTIFIER})|(['"])(${IDENTIFIER})\\3)`, 'y');

function matchAt(pattern, line, position) {
  pattern.lastIndex = position;
  return pattern.exec(line);
}

/**
 * The forms of here-documents and here-strings, whose lines are taken whole until an end
 * line: `opener` answers the delimiter and whether leading tabs are stripped, or null;
 * `isEnd` tests a line inside. `lineScan` is the stripper's record of the line's scan.
 */
const HEREDOC_FORMS = Object.freeze({
  php: {
    opener(line, position) {
      if (!line.startsWith('<<<', position)) return null;
      const found = matchAt(PHP_HEREDOC, line, position);
      return found && { delimiter: found[1], stripTabs: false };
    },
    isEnd(line, { delimiter }) {
      const trimmed = trimWhiteSpace(line);
      return trimmed === delimiter || trimmed === `${delimiter};`;
    },
  },
  shell: {
    opener(line, position) {
      if (!line.startsWith('<<', position)) return null;
      // `<<<` is a here-string: neither its first nor its second `<` opens anything.
      if (line.startsWith('<<<', position) || (position > 0 && line.startsWith('<<<', position - 1))) {
        return null;
      }
      const found = matchAt(SHELL_HEREDOC, line, position);
      return found && { delimiter: found[2] ?? found[4], stripTabs: found[1] === '-' };
    },
    isEnd: (line, { delimiter, stripTabs }) => (stripTabs ? line.replace(/^\t+/, '') : line) === delimiter,
  },
  ruby: {
    opener(line, position) {
      if (!line.startsWith('<<', position)) return null;
      const found = matchAt(RUBY_HEREDOC, line, position);
      return found && { delimiter: found[2] ?? found[4], stripTabs: found[1] !== '' };
    },
    isEnd: (line, { delimiter }) => trimWhiteSpace(line) === delimiter,
  },
  // PowerShell `@"` or `@'` ending its line, closed by the quote and `@` in column 1.
  powershell: {
    opener(line, position, lineScan) {
      if (line[position] !== '@') return null;
      const quote = line[position + 1];
      if (quote !== '"' && quote !== "'") return null;
      if (lastNonBlankOf(line, lineScan) >= position + 2) return null;
      return { delimiter: `${quote}@`, stripTabs: false };
    },
    isEnd: (line, { delimiter }) => line.startsWith(delimiter),
  },
});

/**
 * A here-document or here-string of the form `kind` opened at `position`: it takes the
 * rest of the line.
 */
export function openHeredoc(kind, line, position, state, lineScan = { lastNonBlank: null }) {
  const found = HEREDOC_FORMS[kind].opener(line, position, lineScan);
  if (!found) return 0;
  state.mode = 'heredoc';
  state.heredoc = { delimiter: found.delimiter, kind, stripTabs: found.stripTabs };
  return line.length - position;
}

/** Whether a line inside a here-document or here-string is its terminator. */
export function isHeredocEnd(line, heredoc) {
  const form = Object.hasOwn(HEREDOC_FORMS, heredoc.kind) ? HEREDOC_FORMS[heredoc.kind] : null;
  return form !== null && form.isEnd(line, heredoc);
}

// Elements whose body is script or style text rather than markup. Both names begin with
// an s, which is all most tags are tested for.
const RAW_TEXT_ELEMENTS = ['script', 'style'];

/** Whether `line` holds the lower-case letters of `name` at `start`, in either letter case. */
function hasLettersAt(line, start, name) {
  if (start + name.length > line.length) return false;
  for (let index = 0; index < name.length; index += 1) {
    if ((line.charCodeAt(start + index) | 0x20) !== name.charCodeAt(index)) return false;
  }
  return true;
}

/** The raw-text element named at `start` (letter case aside, the name ending there), or null. */
function rawTextElementAt(line, start) {
  for (const name of RAW_TEXT_ELEMENTS) {
    if (!hasLettersAt(line, start, name)) continue;
    const end = start + name.length;
    if (end === line.length) return name;
    const after = line[end];
    if (after === '>' || after === '/' || isWhiteSpace(after)) return name;
  }
  return null;
}

/**
 * Markup tags: a `<` followed by a letter, `/`, `!` or `?` opens a tag and a `>` closes
 * it. Only inside a tag do the quotes of attribute values open strings; what stands
 * between tags is text. A `script` or `style` tag that is not self-closing starts a body
 * in which quotes guard as in code and only the element's end tag is markup. Answers 1
 * (the character is code) or 0.
 */
export function markTag(line, position, state) {
  const ch = line[position];
  if (state.rawTextBody !== null) {
    if (ch !== '<' || line.charCodeAt(position + 1) !== 0x2f
      || rawTextElementAt(line, position + 2) !== state.rawTextBody) return 0;
    state.rawTextBody = null;
    state.inTag = true;
    return 1;
  }
  if (ch === '>') {
    if (state.tagOpensRawText !== null) {
      if (state.inTag && (position === 0 || line.charCodeAt(position - 1) !== 0x2f)) {
        state.rawTextBody = state.tagOpensRawText;
      }
      state.tagOpensRawText = null;
    }
    state.inTag = false;
    return 1;
  }
  if (ch !== '<' || position + 1 >= line.length) return 0;
  const next = line[position + 1];
  if (!isAsciiLetter(next) && next !== '/' && next !== '!' && next !== '?') return 0;
  state.inTag = true;
  state.tagOpensRawText = next === 's' || next === 'S' ? rawTextElementAt(line, position + 1) : null;
  return 1;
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

/**
 * The entries of `table` (pairs or records led by their name) that `names` asks for, in
 * the table's order; a name the table lacks is refused.
 */
function pickInOrder(table, names, what) {
  const nameOf = (entry) => (Array.isArray(entry) ? entry[0] : entry.name);
  for (const name of names) {
    if (!table.some((entry) => nameOf(entry) === name)) throw new Error(`Unknown ${what}: ${name}`);
  }
  return table.filter((entry) => names.includes(nameOf(entry)));
}

/** The line's last non-blank index, worked out the first time a scanner asks for it. */
function lastNonBlankOf(line, lineScan) {
  if (lineScan.lastNonBlank === null) lineScan.lastNonBlank = lastNonBlankIndex(line);
  return lineScan.lastNonBlank;
}

/** What the `js` literal rule needs of the text kept so far on the line, at `position`. */
function regexTextSoFar(line, position, lineScan) {
  return regexContextAfter(lineScan.regexContext, line.slice(lineScan.keptFrom, position));
}

const scanner = (name, starts, open, extra = undefined) => ({
  name,
  starts,
  open,
  beforeComments: true,
  comment: false,
  ends: null,
  keepsTextSoFar: false,
  ...extra,
});

const heredocScanner = (name, kind, starts, ends) => scanner(
  name,
  starts,
  (line, position, state, lineScan) => openHeredoc(kind, line, position, state, lineScan),
  { ends },
);

/**
 * The scanners, in the order the code step tries them. `starts`: the
 * characters at which one can take the position. `beforeComments`: tried before the
 * comment rules, else after them and before the quotes. `comment`: what it takes is a
 * comment. `ends`: it takes the rest of the line, which ends there, its blank text kept
 * (`here-string`) or not (`heredoc`). `keepsTextSoFar`: it reads the text kept so far.
 * `open` gets the line, the position, the state and the stripper's record of the line's
 * scan (searches kept for the line, where the kept text began) and answers how many code
 * units it took, 0 when it declines.
 */
export const SCANNERS = Object.freeze([
  scanner('cpp-raw-string', 'R', (line, position, state, lineScan) => (
    openCppRawString(line, position, state, lineScan.parens))),
  scanner('rust-raw-string', 'rb', openRustRawString),
  scanner('rust-character', "'", takeRustQuote),
  scanner('verbatim-string', '@$', openVerbatimString),
  heredocScanner('here-string', 'powershell', '@', 'here-string'),
  scanner('long-comment', '-', openLuaLongComment, { comment: true }),
  scanner('long-string', '[', openLuaLongString),
  heredocScanner('php-heredoc', 'php', '<', 'heredoc'),
  heredocScanner('shell-heredoc', 'shell', '<', 'heredoc'),
  heredocScanner('ruby-heredoc', 'ruby', '<', 'heredoc'),
  scanner('regex-literal', '/', (line, position, state, lineScan) => {
    if (line[position] !== '/') return 0;
    const textSoFar = regexTextSoFar(line, position, lineScan);
    const literal = scanRegexLiteral(line, position, textSoFar, lineScan.failedRegex);
    return literal === null ? 0 : literal.length;
  }, { beforeComments: false, keepsTextSoFar: true }),
  scanner('markup-tag', '<>', markTag, { beforeComments: false }),
].map(Object.freeze));

/**
 * The further rules that a profile's tag and flags switch on: the scanners and the
 * whole-line rules, each by name.
 */
export const RULES_OF_TAG = Object.freeze({
  cpp: { scanners: ['cpp-raw-string'] },
  rust: { scanners: ['rust-raw-string', 'rust-character'] },
  powershell: { scanners: ['here-string'] },
  lua: { scanners: ['long-comment', 'long-string'] },
  php: { scanners: ['php-heredoc'] },
  shell: { scanners: ['shell-heredoc'] },
  ruby: { scanners: ['ruby-heredoc'], wholeLines: ['begin-block'] },
  js: { scanners: ['regex-literal'] },
  markup: { scanners: ['markup-tag'] },
  cobol: { wholeLines: ['cobol-indicator'] },
  vb: { wholeLines: ['rem-line'] },
  perl: { wholeLines: ['perl-documentation'] },
  matlab: { wholeLines: ['percent-brace-block'] },
});

export const RULES_OF_FLAG = Object.freeze({
  verbatimQuotes: { scanners: ['verbatim-string'] },
  fixedForm: { wholeLines: ['fixed-form'] },
});

/**
 * The scanners and whole-line rules that `profile`'s tag and flags switch on, each list
 * in the order its rules are tried. A tag the table lacks is refused.
 */
export function furtherRulesOf(profile) {
  const switched = [];
  const tag = profile.special ?? null;
  if (tag !== null) {
    if (!Object.hasOwn(RULES_OF_TAG, tag)) throw new Error(`Unknown special tag: ${tag}`);
    switched.push(RULES_OF_TAG[tag]);
  }
  for (const flag of Object.keys(RULES_OF_FLAG)) {
    if (profile[flag] === true) switched.push(RULES_OF_FLAG[flag]);
  }
  const names = (key) => switched.flatMap((rules) => rules[key] ?? []);
  return {
    scanners: pickInOrder(SCANNERS, names('scanners'), 'scanner'),
    wholeLines: pickInOrder(WHOLE_LINE_RULES, names('wholeLines'), 'whole-line rule').map(([, rule]) => rule),
  };
}
