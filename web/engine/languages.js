// Language profiles: which files belong to which language, and the lexical rules the
// comment stripper applies to them. The tables are fixed data, frozen at load.

import { LINE_BLANK_CLASS } from './characters.js';
import { baseName, extensionOf } from './paths.js';

const BACKSLASH = '\\';
const GRAVE = '`';

function freezeDeep(value) {
  if (value && typeof value === 'object' && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const key of Object.keys(value)) freezeDeep(value[key]);
  }
  return value;
}

/** A string literal rule: backslash escape, ends with its line, unless `extra` says otherwise. */
export function quoteRule(open, close = open, extra = undefined) {
  return { open, close, escape: BACKSLASH, multiline: false, doubled: false, ...extra };
}

/** A string without escapes that may span lines. */
export function rawQuoteRule(open, close = open) {
  return quoteRule(open, close, { escape: null, multiline: true });
}

/** A string without escapes in which the closer written twice stands for itself. */
export function doubledQuoteRule(open, close = open, extra = undefined) {
  return { ...quoteRule(open, close, { escape: null, doubled: true, multiline: true }), ...extra };
}

function lineComment(token, flags = undefined) {
  return {
    token,
    whitespaceBefore: false,
    lineStartOnly: false,
    notAfter: null,
    caseInsensitive: false,
    wordBoundary: false,
    ...flags,
  };
}

function blockComment(open, close, nested = false) {
  return { open, close, nested };
}

// The quote kinds the profile table is written in.
const plain = (d) => quoteRule(d);
const multiLine = (d) => quoteRule(d, d, { multiline: true });
const raw = (d) => rawQuoteRule(d);
const doubled = (d) => doubledQuoteRule(d);
const rawOneLine = (d) => quoteRule(d, d, { escape: null });
const multiLineGraveEscape = (d) => quoteRule(d, d, { escape: GRAVE, multiline: true });

const slashes = () => [lineComment('//')];
const slashStar = (nested = false) => [blockComment('/*', '*/', nested)];
const hash = () => [lineComment('#')];
const hashAfterSpace = () => [lineComment('#', { whitespaceBefore: true })];
const hashAtLineStart = () => [lineComment('#', { lineStartOnly: true })];
const dashes = () => [lineComment('--')];
const cQuotes = () => [plain('"'), plain("'")];
const markupQuotes = () => [multiLine('"'), multiLine("'")];
// Quotes of attribute values: they open a string only inside a markup tag.
const attribute = (d) => quoteRule(d, d, { multiline: true, insideTag: true });
const attributeQuotes = () => [attribute('"'), attribute("'")];

/**
 * A profile: its comment and quote rules, the tag of its further rules, and by name (from
 * the tables of stripper-rules.js) the scanners the code step tries and the rules that
 * make a whole line a comment.
 */
function profile(id, extensions, rules, filenames = []) {
  const scanners = rules.scanners ?? [];
  const wholeLineRules = rules.wholeLines ?? [];
  return {
    id,
    extensions,
    filenames,
    lineComments: rules.line ?? [],
    blockComments: rules.block ?? [],
    quotes: rules.quotes,
    special: rules.special ?? null,
    verbatimQuotes: scanners.includes('verbatim-string'),
    fixedForm: wholeLineRules.includes('fixed-form'),
    scanners,
    wholeLineRules,
  };
}

const verbatim = ['verbatim-string'];
const regexLiterals = ['regex-literal'];

export const languageProfiles = freezeDeep([
  profile('c', ['.c', '.h'], { line: slashes(), block: slashStar(), quotes: cQuotes() }),
  profile('cpp', ['.cpp', '.hpp'], {
    line: slashes(),
    block: slashStar(),
    quotes: cQuotes(),
    special: 'cpp',
    scanners: ['cpp-raw-string'],
  }),
  profile('csharp', ['.cs'], {
    line: slashes(), block: slashStar(), quotes: cQuotes(), scanners: verbatim,
  }),
  profile('java', ['.java'], {
    line: slashes(), block: slashStar(), quotes: [multiLine('"""'), ...cQuotes()],
  }),
  profile('javascript', ['.js', '.jsx', '.mjs', '.cjs', '.wpy'], {
    line: slashes(), block: slashStar(), quotes: [multiLine(GRAVE), ...cQuotes()], special: 'js',
    scanners: regexLiterals,
  }),
  profile('typescript', ['.ts', '.tsx'], {
    line: slashes(), block: slashStar(), quotes: [multiLine(GRAVE), ...cQuotes()], special: 'js',
    scanners: regexLiterals,
  }),
  profile('kotlin', ['.kt', '.kts'], {
    line: slashes(), block: slashStar(true), quotes: [multiLine('"""'), ...cQuotes()],
  }),
  profile('swift', ['.swift'], {
    line: slashes(), block: slashStar(true), quotes: [multiLine('"""'), ...cQuotes()],
  }),
  profile('dart', ['.dart'], {
    line: slashes(),
    block: slashStar(true),
    quotes: [multiLine('"""'), multiLine("'''"), ...cQuotes()],
  }),
  profile('scala', ['.scala', '.sc', '.sbt'], {
    line: slashes(), block: slashStar(true), quotes: [multiLine('"""'), ...cQuotes()],
  }),
  profile('groovy', ['.groovy', '.gradle'], {
    line: slashes(),
    block: slashStar(),
    quotes: [multiLine('"""'), multiLine("'''"), ...cQuotes()],
    special: 'js',
    scanners: regexLiterals,
  }),
  profile('python', ['.py'], {
    line: hash(), quotes: [multiLine('"""'), multiLine("'''"), ...cQuotes()], special: 'python',
  }),
  profile('ruby', ['.rb'], {
    line: hash(),
    quotes: markupQuotes(),
    special: 'ruby',
    scanners: ['ruby-heredoc'],
    wholeLines: ['begin-block'],
  }),
  profile('perl', ['.pl', '.pm'], {
    line: [lineComment('#', { notAfter: '$' })],
    quotes: markupQuotes(),
    special: 'perl',
    wholeLines: ['perl-documentation'],
  }),
  profile('php', ['.php'], {
    line: [lineComment('//'), lineComment('#', { whitespaceBefore: true })],
    block: slashStar(),
    quotes: [multiLine('"'), multiLine("'"), multiLine(GRAVE)],
    special: 'php',
    scanners: ['php-heredoc'],
  }),
  profile('shell', ['.sh', '.bash', '.zsh', '.ksh'], {
    line: hashAfterSpace(),
    quotes: [raw("'"), multiLine('"')],
    special: 'shell',
    scanners: ['shell-heredoc'],
  }),
  profile('powershell', ['.ps1', '.psm1', '.psd1'], {
    line: hash(),
    block: [blockComment('<#', '#>')],
    quotes: [doubled("'"), multiLineGraveEscape('"')],
    special: 'powershell',
    scanners: ['here-string'],
  }),
  profile('go', ['.go'], {
    line: slashes(), block: slashStar(), quotes: [raw(GRAVE), ...cQuotes()], special: 'go',
  }),
  profile('rust', ['.rs'], {
    line: slashes(),
    block: slashStar(true),
    quotes: [plain('"')],
    special: 'rust',
    scanners: ['rust-raw-string', 'rust-character'],
  }),
  profile('lua', ['.lua'], {
    line: dashes(), quotes: markupQuotes(), special: 'lua', scanners: ['long-comment', 'long-string'],
  }),
  profile('sql', ['.sql', '.pls', '.plsql', '.pks', '.pkb', '.pck'], {
    line: [lineComment('--'), lineComment('#', { whitespaceBefore: true })],
    block: slashStar(),
    quotes: [doubled("'"), doubled('"'), doubled(GRAVE)],
  }),
  profile('ada', ['.adb', '.ads'], { line: dashes(), quotes: [doubled('"')] }),
  profile('cobol', ['.cob', '.cbl', '.cobol', '.cpy'], {
    line: [lineComment('*>')],
    quotes: [doubled('"'), doubled("'")],
    special: 'cobol',
    wholeLines: ['cobol-indicator'],
  }),
  profile('fortran', ['.f90', '.f95', '.f03', '.f08', '.f18'], {
    line: [lineComment('!')], quotes: [doubled('"'), doubled("'")], special: 'fortran',
  }),
  profile('fortran-fixed', ['.f', '.for'], {
    line: [lineComment('!')],
    quotes: [doubled('"'), doubled("'")],
    special: 'fortran',
    wholeLines: ['fixed-form'],
  }),
  profile('fsharp', ['.fs', '.fsi', '.fsx'], {
    line: slashes(),
    block: [blockComment('(*', '*)', true)],
    quotes: [multiLine('"'), plain("'")],
    scanners: verbatim,
  }),
  profile('haskell', ['.hs', '.lhs', '.hsc', '.hs-boot'], {
    line: dashes(), block: [blockComment('{-', '-}', true)], quotes: [multiLine('"'), plain("'")],
  }),
  profile('ocaml', ['.ml', '.mli'], {
    block: [blockComment('(*', '*)', true)], quotes: [multiLine('"'), plain("'")],
  }),
  profile('julia', ['.jl'], {
    line: hash(),
    block: [blockComment('#=', '=#', true)],
    quotes: [multiLine('"""'), multiLine('"'), plain("'")],
  }),
  profile('elixir', ['.ex', '.exs'], {
    line: hash(), quotes: [multiLine('"""'), multiLine('"'), plain("'")],
  }),
  profile('erlang', ['.erl', '.hrl'], {
    line: [lineComment('%')], quotes: [multiLine('"'), plain("'")],
  }),
  profile('r', ['.r'], { line: hash(), quotes: markupQuotes() }),
  profile('matlab', ['.m', '.mlx'], {
    line: [lineComment('%')],
    quotes: [doubled("'"), multiLine('"')],
    special: 'matlab',
    wholeLines: ['percent-brace-block'],
  }),
  profile('objective-c', ['.mm'], {
    line: slashes(), block: slashStar(), quotes: cQuotes(), scanners: verbatim,
  }),
  profile('verilog', ['.v', '.sv', '.vh', '.svh'], {
    line: slashes(), block: slashStar(), quotes: [plain('"')],
  }),
  profile('vhdl', ['.vhd', '.vhdl', '.vht', '.vth'], { line: dashes(), quotes: [doubled('"')] }),
  profile('vlang', ['.vv', '.vsh', '.vp'], {
    line: slashes(), block: slashStar(), quotes: cQuotes(),
  }),
  profile('tcl', ['.tcl', '.tk', '.tm'], { line: hashAtLineStart(), quotes: [multiLine('"')] }),
  profile('delphi', ['.dpr', '.dpk', '.pas', '.inc'], {
    line: slashes(),
    block: [blockComment('{', '}'), blockComment('(*', '*)')],
    quotes: [doubled("'")],
  }),
  profile('vb', ['.vb', '.vbs', '.vbhtml', '.bas', '.cls', '.frm'], {
    line: [lineComment("'")], quotes: [doubled('"')], special: 'vb', wholeLines: ['rem-line'],
  }),
  profile('solidity', ['.sol'], { line: slashes(), block: slashStar(), quotes: cQuotes() }),
  profile('proto', ['.proto'], { line: slashes(), block: slashStar(), quotes: cQuotes() }),
  profile('html', ['.html', '.htm', '.xhtml'], {
    block: [blockComment('<!--', '-->')], quotes: attributeQuotes(), scanners: ['markup-tag'],
  }),
  profile('xml', ['.xml', '.xsd', '.xsl', '.xslt', '.svg'], {
    block: [blockComment('<!--', '-->')], quotes: markupQuotes(),
  }),
  profile('html-mixed', ['.vue', '.svelte', '.astro'], {
    block: [blockComment('<!--', '-->')], quotes: attributeQuotes(), scanners: ['markup-tag'],
  }),
  profile('css', ['.css'], { block: slashStar(), quotes: markupQuotes() }),
  profile('less', ['.less'], { line: slashes(), block: slashStar(), quotes: markupQuotes() }),
  profile('sass', ['.sass', '.scss'], {
    line: slashes(), block: slashStar(), quotes: markupQuotes(),
  }),
  profile('yaml', ['.yaml', '.yml'], {
    line: hashAfterSpace(), quotes: [doubled("'"), multiLine('"')],
  }),
  profile('toml', ['.toml'], {
    line: hashAfterSpace(),
    quotes: [multiLine('"""'), raw("'''"), rawOneLine("'"), plain('"')],
  }),
  profile('ini', ['.ini'], {
    line: [
      lineComment(';', { whitespaceBefore: true }),
      lineComment('#', { whitespaceBefore: true }),
    ],
    quotes: cQuotes(),
  }),
  profile('json', ['.json'], { quotes: [plain('"')] }),
  profile('jsonc', ['.jsonc', '.json5'], {
    line: slashes(), block: slashStar(), quotes: cQuotes(),
  }),
  profile('makefile', ['.mk', '.make', '.makefile'], {
    line: hashAfterSpace(), quotes: markupQuotes(),
  }, ['GNUmakefile', 'makefile', 'Makefile']),
  profile('dockerfile', [], {
    line: hashAtLineStart(), quotes: markupQuotes(),
  }, ['Dockerfile', 'Containerfile']),
  profile('cmake', ['.cmake'], {
    line: hash(), block: [blockComment('#[[', ']]')], quotes: [plain('"')],
  }, ['CMakeLists.txt']),
  profile('graphql', ['.graphql', '.gql'], {
    line: hash(), quotes: [multiLine('"""'), plain('"')],
  }),
  profile('batch', ['.bat', '.cmd'], {
    line: [
      lineComment('REM', { lineStartOnly: true, caseInsensitive: true, wordBoundary: true }),
      lineComment('::', { lineStartOnly: true }),
    ],
    quotes: [plain('"')],
  }),
  profile('assembly', ['.asm', '.s'], {
    line: [lineComment(';'), lineComment('#')], quotes: cQuotes(),
  }),
  profile('lisp', ['.lisp', '.el', '.clj', '.cljs', '.cljc', '.edn'], {
    line: [lineComment(';')], block: [blockComment('#|', '|#', true)], quotes: [multiLine('"')],
  }),
  profile('terraform', ['.tf', '.tfvars', '.hcl'], {
    line: [lineComment('#'), lineComment('//')], block: slashStar(), quotes: [plain('"')],
  }),
  profile('nix', ['.nix'], {
    line: hash(), block: slashStar(), quotes: [plain('"'), raw("''")],
  }),
  profile('tex', ['.tex'], { line: [lineComment('%')], quotes: [] }),
  profile('coffee', ['.coffee'], {
    line: hash(),
    block: [blockComment('###', '###')],
    quotes: [multiLine('"""'), multiLine("'''"), ...cQuotes()],
  }),
]);

// Patterns of the ambiguity tests. `\s` and `\b` of these patterns are exactly the white
// space and word boundary of the engine: ASCII word characters, no Unicode flag.
// The Objective-C test asks for a line that begins, after white space, with one of the
// words. White space that crossed a line end would reach a later line start, so only white
// space within the line is taken: the same lines pass, and a run of blank lines is not gone
// over again from each of its line starts.
const OBJECTIVE_C_LINE = new RegExp(
  `^[${LINE_BLANK_CLASS}]*(?:#import|#include|@interface|@implementation|@protocol|@class|@end)\\b`,
  'm',
);
const VERILOG_WORD = /\b(?:module|endmodule|input|output|wire|reg|assign|always)\b/;
const VLANG_SIGN = /\b(?:fn\s+main|println\s*\(|:=)\b/;
const XML_DECLARATION = /^\s*<\?xml\b/;

const always = () => true;

export const ambiguousExtensions = freezeDeep({
  '.m': [
    { profileId: 'objective-c', test: (text) => OBJECTIVE_C_LINE.test(text) },
    { profileId: 'matlab', test: always },
  ],
  '.v': [
    { profileId: 'verilog', test: (text) => VERILOG_WORD.test(text) },
    { profileId: 'vlang', test: (text) => VLANG_SIGN.test(text) },
  ],
  '.inc': [
    { profileId: 'php', test: (text) => text.includes('<?php') },
    { profileId: 'delphi', test: always },
  ],
  '.ts': [
    { profileId: 'xml', test: (text) => XML_DECLARATION.test(text) },
    { profileId: 'typescript', test: always },
  ],
});

/**
 * Builds the lookup tables, refusing tables that contradict themselves.
 * `ambiguous` maps an extension (an object key) to its candidate rules, tried in order.
 */
export function buildLanguageIndex(profiles = languageProfiles, ambiguous = ambiguousExtensions) {
  const byId = new Map();
  const byExtension = new Map();
  const byFilename = new Map();
  for (const entry of profiles) {
    if (byId.has(entry.id)) throw new Error(`Duplicate language profile id: ${entry.id}`);
    byId.set(entry.id, entry);
    for (const written of entry.extensions ?? []) {
      const extension = written.toLowerCase();
      if (byExtension.has(extension)) {
        throw new Error(`Duplicate language extension: ${extension}`);
      }
      byExtension.set(extension, entry);
    }
    for (const filename of entry.filenames ?? []) {
      if (byFilename.has(filename)) throw new Error(`Duplicate language filename: ${filename}`);
      byFilename.set(filename, entry);
    }
  }
  for (const rules of Object.values(ambiguous)) {
    for (const rule of rules) {
      if (!byId.has(rule.profileId)) {
        throw new Error(`Unknown ambiguous profile: ${rule.profileId}`);
      }
    }
  }
  return { profiles, byId, byExtension, byFilename, ambiguous };
}

export const languageIndex = buildLanguageIndex();

/** The profile of a project file, from its name, extension and (for four extensions) its text. */
export function detectLanguage(path, text = '') {
  const name = baseName(path);
  const byName = languageIndex.byFilename.get(name);
  if (byName) return byName;
  const extension = extensionOf(name);
  const { ambiguous } = languageIndex;
  if (Object.hasOwn(ambiguous, extension)) {
    const content = text ?? '';
    for (const rule of ambiguous[extension]) {
      if (rule.test(content)) return languageIndex.byId.get(rule.profileId);
    }
  }
  return languageIndex.byExtension.get(extension) ?? null;
}
