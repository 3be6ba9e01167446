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
 * A profile: its comment and quote rules, and the tag and flags that switch on its further
 * rules (the table from tag and flag to rules is in stripper-rules.js).
 */
function profile(id, extensions, rules, filenames = []) {
  return {
    id,
    extensions,
    filenames,
    lineComments: rules.line ?? [],
    blockComments: rules.block ?? [],
    quotes: rules.quotes,
    special: rules.special ?? null,
    verbatimQuotes: rules.verbatimQuotes === true,
    fixedForm: rules.fixedForm === true,
  };
}

export const languageProfiles = freezeDeep([
  profile('c', ['.c', '.h'], { line: slashes(), block: slashStar(), quotes: cQuotes() }),
  profile('cpp', ['.cpp', '.hpp'], {
    line: slashes(), block: slashStar(), quotes: cQuotes(), special: 'cpp',
  }),
  profile('csharp', ['.cs'], {
    line: slashes(), block: slashStar(), quotes: cQuotes(), verbatimQuotes: true,
  }),
  profile('java', ['.java'], {
    line: slashes(), block: slashStar(), quotes: [multiLine('"""'), ...cQuotes()],
  }),
  profile('javascript', ['.js', '.jsx', '.mjs', '.cjs', '.wpy'], {
    line: slashes(), block: slashStar(), quotes: [multiLine(GRAVE), ...cQuotes()], special: 'js',
  }),
  profile('typescript', ['.ts', '.tsx'], {
    line: slashes(), block: slashStar(), quotes: [multiLine(GRAVE), ...cQuotes()], special: 'js',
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
  }),
  profile('python', ['.py'], {
    line: hash(), quotes: [multiLine('"""'), multiLine("'''"), ...cQuotes()],
  }),
  profile('ruby', ['.rb'], {
    line: hash(),
    quotes: markupQuotes(),
    special: 'ruby',
  }),
  profile('perl', ['.pl', '.pm'], {
    line: [lineComment('#', { notAfter: '$' })],
    quotes: markupQuotes(),
    special: 'perl',
  }),
  profile('php', ['.php'], {
    line: [lineComment('//'), lineComment('#', { whitespaceBefore: true })],
    block: slashStar(),
    quotes: [multiLine('"'), multiLine("'"), multiLine(GRAVE)],
    special: 'php',
  }),
  profile('shell', ['.sh', '.bash', '.zsh', '.ksh'], {
    line: hashAfterSpace(),
    quotes: [raw("'"), multiLine('"')],
    special: 'shell',
  }),
  profile('powershell', ['.ps1', '.psm1', '.psd1'], {
    line: hash(),
    block: [blockComment('<#', '#>')],
    quotes: [doubled("'"), multiLineGraveEscape('"')],
    special: 'powershell',
  }),
  profile('go', ['.go'], {
    line: slashes(), block: slashStar(), quotes: [raw(GRAVE), ...cQuotes()],
  }),
  profile('rust', ['.rs'], {
    line: slashes(),
    block: slashStar(true),
    quotes: [multiLine('"')],
    special: 'rust',
  }),
  profile('lua', ['.lua'], {
    line: dashes(), quotes: markupQuotes(), special: 'lua',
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
  }),
  profile('fortran', ['.f90', '.f95', '.f03', '.f08', '.f18'], {
    line: [lineComment('!')], quotes: [doubled('"'), doubled("'")],
  }),
  profile('fortran-fixed', ['.f', '.for'], {
    line: [lineComment('!')],
    quotes: [doubled('"'), doubled("'")],
    fixedForm: true,
  }),
  profile('fsharp', ['.fs', '.fsi', '.fsx'], {
    line: slashes(),
    block: [blockComment('(*', '*)', true)],
    quotes: [multiLine('"'), plain("'")],
    verbatimQuotes: true,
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
  }),
  profile('objective-c', ['.mm'], {
    line: slashes(), block: slashStar(), quotes: cQuotes(), verbatimQuotes: true,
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
    line: [lineComment("'")], quotes: [doubled('"')], special: 'vb',
  }),
  profile('solidity', ['.sol'], { line: slashes(), block: slashStar(), quotes: cQuotes() }),
  profile('proto', ['.proto'], { line: slashes(), block: slashStar(), quotes: cQuotes() }),
  profile('html', ['.html', '.htm', '.xhtml'], {
    block: [blockComment('<!--', '-->')], quotes: attributeQuotes(), special: 'markup',
  }),
  profile('xml', ['.xml', '.xsd', '.xsl', '.xslt', '.svg'], {
    block: [blockComment('<!--', '-->')], quotes: attributeQuotes(), special: 'markup',
  }),
  profile('html-mixed', ['.vue', '.svelte', '.astro'], {
    block: [blockComment('<!--', '-->')], quotes: attributeQuotes(), special: 'markup',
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
// C (and assembly run through the C preprocessor): a line that is a preprocessor directive.
// Pascal includes translated from C headers keep such lines inside their comments, so a
// file with a sign of Pascal (a compiler directive, `procedure`, `:=`, or a `type`,
// `const` or `var` section) is not taken for C.
const C_DIRECTIVE_LINE = new RegExp(
  `^[${LINE_BLANK_CLASS}]*#[${LINE_BLANK_CLASS}]*`
    + '(?:include|define|undef|if|ifdef|ifndef|elif|else|endif|pragma|error)\\b',
  'm',
);
const PASCAL_SIGN = new RegExp(
  `\\{\\$|\\bprocedure\\b|:=|^[${LINE_BLANK_CLASS}]*`
    + `(?:(?:type|const|var)[${LINE_BLANK_CLASS}]*$|const[${LINE_BLANK_CLASS}]+\\w+[${LINE_BLANK_CLASS}]*=)`,
  'im',
);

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
    { profileId: 'c', test: (text) => C_DIRECTIVE_LINE.test(text) && !PASCAL_SIGN.test(text) },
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
