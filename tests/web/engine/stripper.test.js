import { test } from 'node:test';
import assert from 'node:assert/strict';

import { languageIndex } from '../../../web/engine/languages.js';
import {
  longestOpener,
  matchLineComment,
  newStripState,
  stripComments,
  stripLine,
} from '../../../web/engine/stripper.js';

const profile = (id) => languageIndex.byId.get(id);

function checkCases(cases) {
  for (const [id, source, expected, options] of cases) {
    const result = stripComments(source, id ? profile(id) : null, options);
    const label = `${id}: ${JSON.stringify(source)}`;
    if (Array.isArray(expected)) assert.deepEqual(result.lines, expected, label);
    else assert.deepEqual(result, expected, label);
  }
}

const KEEP_BLANKS = { removeBlankLines: false };

test('lines are split at CR LF, CR and LF only, and blank lines are counted', () => {
  checkCases([
    ['c', '', { lines: [], commentLines: 0, blankLines: 1 }],
    ['c', '', { lines: [''], commentLines: 0, blankLines: 1 }, KEEP_BLANKS],
    ['c', 'a;\n', { lines: ['a;'], commentLines: 0, blankLines: 1 }],
    ['c', 'a;\n', { lines: ['a;', ''], commentLines: 0, blankLines: 1 }, KEEP_BLANKS],
    ['c', '/* a\n', { lines: [], commentLines: 2, blankLines: 0 }],
    ['c', 'a\r\nb\rc\nd', ['a', 'b', 'c', 'd']],
    ['c', 'a\n\rb', { lines: ['a', '', 'b'], commentLines: 0, blankLines: 1 }, KEEP_BLANKS],
    ['c', 'a\u2028b\fc\vd', ['a\u2028b\fc\vd']],
  ]);
});

test('comments are cut out and what is left keeps its white space but loses trailing blanks', () => {
  checkCases([
    ['c', 'int a; \t// note', ['int a;']],
    ['c', '  // only a comment\nx;', { lines: ['x;'], commentLines: 1, blankLines: 0 }],
    ['c', '// c\n\nx;', { lines: ['', '', 'x;'], commentLines: 1, blankLines: 1 }, KEEP_BLANKS],
    ['c', '/* a\n\n   b */', { lines: [], commentLines: 3, blankLines: 0 }],
    ['c', 'a /* x */ b', ['a  b']],
    ['c', '/* x\n  y */  z;', ['  z;']],
    ['c', '\tx = 1;   ', ['\tx = 1;']],
    ['c', 'x;\u3000\u3000', ['x;\u3000\u3000']],
    ['c', '\u3000\u3000\nx;', { lines: ['x;'], commentLines: 0, blankLines: 1 }],
    ['c', '/* a */ /* b */\nx;', { lines: ['x;'], commentLines: 1, blankLines: 0 }],
  ]);
});

test('block comments nest only where their rule says so', () => {
  checkCases([
    ['rust', '/* a /* b */ c */ d', [' d']],
    ['rust', '/* a /* b\n*/ c\n*/ d', [' d']],
    ['c', '/* a /* b */ c */ d', [' c */ d']],
    ['ocaml', '(* (* *) *) let x = 1', [' let x = 1']],
    ['lisp', '#| a #| b |# c |# (x)', [' (x)']],
    ['delphi', '{ a (* b } c *) x', [' c *) x']],
  ]);
});

test('a block opener wins over a line token at the same place, the longest token wins', () => {
  checkCases([
    ['powershell', '<# a #> $b', [' $b']],
    ['julia', '#= a =# b = 1', [' b = 1']],
    ['cmake', '#[[ a ]] set(x)', [' set(x)']],
    ['coffee', '### a ### x = 1', [' x = 1']],
    ['coffee', '###\nx = 1\n###\ny', ['y']],
    ['python', 'x = """a # b"""  # c', ['x = """a # b"""']],
    ['python', 'x = ""  # c', ['x = ""']],
    ['dart', "s = '''it's # in''' // c", ["s = '''it's # in'''"]],
  ]);
  const rules = [
    { token: '-' }, { token: '--', lineStartOnly: true }, { token: '-!' }, { token: '--' },
  ];
  assert.equal(matchLineComment(rules, 'x --', 2), rules[3]);
  assert.equal(matchLineComment(rules, '  --', 2), rules[1]);
  assert.equal(matchLineComment(rules, 'x -', 2), rules[0]);
  assert.equal(matchLineComment(undefined, '--', 0), null);
  const quotes = [{ open: '"' }, { open: '"""' }, { open: '"""' }];
  assert.equal(longestOpener(quotes, '"""', 0), quotes[1]);
  assert.equal(longestOpener(quotes, '""', 0), quotes[0]);
  assert.equal(longestOpener(null, '/*', 0), null);
});

test('line comment flags decide where a token counts', () => {
  checkCases([
    ['shell', 'echo $# # count', ['echo $#']],
    ['shell', '#!/bin/sh\necho a#b', ['echo a#b']],
    ['yaml', 'url: http://x/#frag # c', ['url: http://x/#frag']],
    ['perl', 'my $n = $#list; # last', ['my $n = $#list;']],
    ['perl', 'x#c', ['x']],
    ['batch', 'REM x\n  rem\nRem\tz\n@echo on', ['@echo on']],
    ['batch', 'REMARK\necho REM x\nREM_x', ['REMARK', 'echo REM x', 'REM_x']],
    ['batch', ':: note\necho ::x', ['echo ::x']],
    ['tcl', '# c\n  # d\nset x 1 ;# e', ['set x 1 ;# e']],
    ['dockerfile', '# c\nRUN echo # not a comment', ['RUN echo # not a comment']],
    ['ini', 'a=b;c\na=b ;c\n;x', ['a=b;c', 'a=b']],
  ]);
});

test('comments are not recognised inside strings; strings end where their rule says', () => {
  checkCases([
    ['c', 'puts("a\\"//b"); // c', ['puts("a\\"//b");']],
    ['c', 'x = "abc\n// gone', ['x = "abc']],
    ['c', "c = '\"'; // c", ["c = '\"';"]],
    ['c', 's = "a\\\n// still code?";', ['s = "a\\']],
    ['python', 'x = """\n\n  \n# kept\n"""  # c', {
      lines: ['x = """', '', '  ', '# kept', '"""'], commentLines: 0, blankLines: 2,
    }],
    ['python', 'def f():\n    """Doc # kept."""\n    return 1', [
      'def f():', '    """Doc # kept."""', '    return 1',
    ]],
    ['r', "don't # kept\n' # gone", ["don't # kept", "'"]],
    ['sql', "x = 'it''s -- in' -- c", ["x = 'it''s -- in'"]],
    ['sql', "x = 'a\n\n-- in\n' -- c", ["x = 'a", '', '-- in', "'"]],
    ['powershell', '"a`"b # in" # c', ['"a`"b # in"']],
    ['toml', "a = 'x\\' # c\nb = '''\n# in\n'''", ["a = 'x\\'", "b = '''", '# in', "'''"]],
    ['go', 'x := `a\n// in\n` // c', ['x := `a', '// in', '`']],
    ['tex', 'a "b % c', ['a "b']],
    ['nix', "s = ''\n# in\n''; # c", ["s = ''", '# in', "'';"]],
  ]);
});

test('options: comments kept, unknown files passed or refused', () => {
  const text = 'int a; // c  \n\n/* b */\n';
  checkCases([
    ['c', text, { lines: ['int a; // c', '/* b */'], commentLines: 0, blankLines: 2 },
      { removeComments: false }],
    ['c', text, { lines: ['int a; // c', '', '/* b */', ''], commentLines: 0, blankLines: 2 },
      { removeComments: false, removeBlankLines: false }],
    [null, text, { lines: ['int a; // c', '/* b */'], commentLines: 0, blankLines: 2 }],
    [null, text, { lines: ['int a; // c', '/* b */'], commentLines: 0, blankLines: 2 },
      { includeUnknown: null }],
    [null, text, { lines: [], commentLines: 0, blankLines: 0 }, { includeUnknown: false }],
    ['c', text, { lines: ['int a;'], commentLines: 1, blankLines: 2 },
      { removeComments: null, removeBlankLines: null, includeUnknown: false }],
  ]);
});

test('a profile of its own: absent lists are empty, a quote without escape field has a backslash', () => {
  const own = {
    id: 'own',
    lineComments: [{ token: ';' }],
    quotes: [{ open: '"', close: '"' }, { open: "'", close: "'", escape: null }],
  };
  const source = '"a\\" ; b" ; c\n\'c\\\' ; d\' ; e';
  assert.deepEqual(stripComments(source, own).lines, ['"a\\" ; b"', "'c\\'"]);
  assert.deepEqual(stripComments('x ; y', { id: 'bare' }).lines, ['x ; y']);
  // A tag and a flag switch on their scanners and whole-line rules.
  const tagged = { ...own, special: 'powershell', fixedForm: true };
  assert.deepEqual(stripComments('c x\n@"\n; in\n"@\ny ; c', tagged).lines, ['@"', '; in', '"@', 'y']);
  assert.throws(() => stripComments('x', { id: 'typo', special: 'heredoc' }), { message: 'Unknown special tag: heredoc' });
});

test('tokens and delimiters that begin with a character above U+007F are applied', () => {
  const own = {
    id: 'own',
    lineComments: [{ token: '§' }],
    blockComments: [{ open: '«', close: '»' }],
    quotes: [{ open: '“', close: '”', escape: null }, { open: '😀', close: '😀' }],
  };
  const source = 'a § b\nx «c\nd» y\n“§ «in»” § z\n😀 § 😀 § q';
  assert.deepEqual(stripComments(source, own), {
    lines: ['a', 'x', ' y', '“§ «in»”', '😀 § 😀'], commentLines: 0, blankLines: 0,
  });
  // A case-insensitive token makes every non-ASCII character a place to look at.
  const folded = { ...own, lineComments: [{ token: 'ǅ', caseInsensitive: true }, ...own.lineComments] };
  assert.deepEqual(stripComments('a ǆ b\nc ǅ d\ne § f\n“ǅ”', folded).lines, ['a', 'c', 'e', '“ǅ”']);
});

/** The raw string `opener`, ten `nearCloser`s and `closer`, on one line and on three. */
function rawStringCases(id, opener, nearCloser, closer) {
  const near = nearCloser.repeat(10);
  return [
    [id, `${opener}${near}${closer} // c`, [`${opener}${near}${closer}`]],
    [id, `${opener}\n${near}\n${closer} // c`, [opener, near, closer]],
  ];
}

test('long crafted lines strip as the rules say, each built against a scan that searches again', () => {
  // Each line would be searched to its end at every step by a scan that forgets what
  // it has found; sized so that such a scan takes seconds.
  const cases = [
    // A regular expression opens at each / and never closes.
    ['typescript', '(/['.repeat(50000), ['(/['.repeat(50000)]],
    // Every / is division; the text so far grows with each one.
    ['typescript', 'x/'.repeat(100000) + ' // c', ['x/'.repeat(100000)]],
    // A nested comment opened 50,000 times before its first closer.
    ['kotlin', '/* '.repeat(50000) + '*/ '.repeat(50000) + 'x', [' x']],
    // R" without ( opens no raw string: plain strings alternate with code.
    ['cpp', 'R"'.repeat(500000) + ' // c', ['R"'.repeat(500000)]],
    // A raw-string closer of 20,001 ) and a quote, in a run of ) four times as long.
    ['cpp', `R"${')'.repeat(20000)}(${')'.repeat(80001)}" // c`, [`R"${')'.repeat(20000)}(${')'.repeat(80001)}"`]],
    // @" followed by more code, then one followed by nothing but a long run of blanks.
    ['powershell', `${'@"x"'.repeat(20000)}@"${' '.repeat(40000)}\n# kept\n"@`, [`${'@"x"'.repeat(20000)}@"`, '# kept', '"@']],
    // The end test of a here-document trims a line with a long run of blanks inside.
    ['php', `<<<EOT\nx${' '.repeat(100000)}x\nEOT\n# c`, ['<<<EOT', `x${' '.repeat(100000)}x`, 'EOT']],
    ['ruby', `<<EOT\nx${' '.repeat(100000)}x\nEOT\n# c`, ['<<EOT', `x${' '.repeat(100000)}x`, 'EOT']],
    // Raw strings whose closer is as long as the text allows, ten near copies of it
    // before the closer itself, on the opener's line or on the next one.
    ...rawStringCases('rust', `let s = r${'#'.repeat(30000)}"`, `"${'#'.repeat(29999)}`, `"${'#'.repeat(30000)};`),
    ...rawStringCases('cpp', `auto s = R"${'"'.repeat(30000)}(`, `)${'"'.repeat(30000)}`, `)${'"'.repeat(30001)};`),
  ];
  for (const [id, source, expected] of cases) {
    assert.deepEqual(stripComments(source, profile(id)).lines, expected, `${id}: ${source.slice(0, 12)}…`);
  }
});

test('each text starts in code: an open comment does not reach the next call', () => {
  const c = profile('c');
  assert.deepEqual(stripComments('/* open', c).lines, []);
  assert.deepEqual(stripComments('x; // y', c).lines, ['x;']);
});

test('stripLine reports comment and protectBlank per line and carries the state', () => {
  const state = newStripState();
  assert.equal(state.mode, 'code');
  const python = profile('python');
  const steps = [
    ['x = 1  # c', { text: 'x = 1  ', comment: true, protectBlank: false }, 'code'],
    ['s = """a', { text: 's = """a', comment: false, protectBlank: true }, 'string'],
    ['  ', { text: '  ', comment: false, protectBlank: true }, 'string'],
    ['b""" # c', { text: 'b""" ', comment: true, protectBlank: true }, 'code'],
    ['"one line', { text: '"one line', comment: false, protectBlank: false }, 'code'],
  ];
  for (const [line, expected, mode] of steps) {
    assert.deepEqual(stripLine(line, python, state), expected, line);
    assert.equal(state.mode, mode, line);
  }
  const blockState = newStripState();
  stripLine('/* a', profile('c'), blockState);
  assert.deepEqual(blockState.block, { open: '/*', close: '*/', nested: false, depth: 1 });
  assert.deepEqual(stripLine('', profile('c'), blockState), {
    text: '', comment: true, protectBlank: false,
  });
});
