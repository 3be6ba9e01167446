import { test } from 'node:test';
import assert from 'node:assert/strict';

import { languageIndex } from '../../../web/engine/languages.js';
import { newStripState, stripComments, stripLine } from '../../../web/engine/stripper.js';
import { isHeredocEnd, regexAllowedAfter } from '../../../web/engine/stripper-rules.js';

const profile = (id) => languageIndex.byId.get(id);

/** Each case: profile id, source lines, the lines expected to survive (blank lines dropped). */
function checkKept(cases) {
  for (const [id, source, expected] of cases) {
    const text = source.join('\n');
    assert.deepEqual(stripComments(text, profile(id)).lines, expected, `${id}: ${JSON.stringify(text)}`);
  }
}

function counts(id, source) {
  const { commentLines, blankLines } = stripComments(source.join('\n'), profile(id));
  return { commentLines, blankLines };
}

test('whole-line comments: fixed form, COBOL column 7, REM', () => {
  checkKept([
    ['fortran-fixed', ['C     PRINT *, X', 'c note', '* note', '      X = 1 ! c', ' C = 2'],
      ['      X = 1', ' C = 2']],
    ['fortran-fixed', ['CALL FOO'], []],
    ['fortran', ['C = 1 ! c', "s = 'a!b' ! c"], ['C = 1', "s = 'a!b'"]],
    ['cobol', ['000100* anything', '000200/ page', '      *x', '\t     *x', '     * x.'],
      ['     * x.']],
    ['cobol', ['12345*', '      ', '       MOVE A TO B. *> c'], ['12345*', '       MOVE A TO B.']],
    ['vb', ['REM x', '  rem y', 'Rem', "x = 1 ' c", 'x = 1 REM y', 'Remark = 2'],
      ['x = 1', 'x = 1 REM y', 'Remark = 2']],
  ]);
});

test('comment blocks: =begin, POD, __END__ and __DATA__, %{', () => {
  checkKept([
    ['ruby', ['=begin', 'x = 1', '', '=end trailing', 'y = 2'], ['y = 2']],
    ['ruby', [' =begin', 'x = "', '=begin', '"'], [' =begin', 'x = "', '=begin', '"']],
    ['ruby', ['=begin', 'never closed', '=en'], []],
    ['perl', ['=head1 NAME', 'code;', '=cutter', 'z;'], ['z;']],
    ['perl', ['x;', '=cut', 'y;'], ['x;', 'y;']],
    ['perl', ['=4', '__END__x', '__DATA__1'], ['=4', '__END__x', '__DATA__1']],
    ['perl', ['=cutx opens POD', 'y;', '=cut', 'z;'], ['z;']],
    ['perl', ['x;', '__END__', 'y;', '=cut', 'z;'], ['x;']],
    ['perl', ['x;', '__DATA__ rest', 'data'], ['x;']],
    ['perl', ['my $s = "', '=head1 in a string', '";'], ['my $s = "', '=head1 in a string', '";']],
    ['matlab', ['  %{', 'x = 1;', '  %} tail', 'y = 2;'], ['y = 2;']],
    ['matlab', ['a = "', '%{', '";'], ['a = "', '%{', '";']],
    // A line that only starts like a block comment opens one all the same.
    ['matlab', ['%{ looks like a comment', 'x = 1;'], []],
  ]);
  assert.deepEqual(counts('ruby', ['=begin', 'a', '', '=end', 'b']), { commentLines: 4, blankLines: 0 });
  assert.deepEqual(counts('perl', ['=pod', '', '=cut', 'x;', '__END__', '', 'q']),
    { commentLines: 6, blankLines: 0 });
  assert.deepEqual(counts('matlab', ['%{', '', '%}']), { commentLines: 3, blankLines: 0 });
});

test('raw strings of C++ and Rust close only at their own closer', () => {
  checkKept([
    ['cpp', ['auto s = R"x(a)" // in', '', ')"', ')x"; // c'],
      ['auto s = R"x(a)" // in', '', ')"', ')x";']],
    ['cpp', ['auto s = u8R"(/* a */)"; /* c */ int b;'], ['auto s = u8R"(/* a */)";  int b;']],
    ['cpp', ['x = R"abc // in"; // c'], ['x = R"abc // in";']],
    ['cpp', ['char c = \'"\'; // c'], ['char c = \'"\';']],
    ['rust', ['let s = r##"a "# b"##; // c'], ['let s = r##"a "# b"##;']],
    ['rust', ['let s = br"\\"; // c'], ['let s = br"\\";']],
    ['rust', ['let s = r"', '// in', '', '"; // c'], ['let s = r"', '// in', '', '";']],
    ['rust', ['let s = "a\\"b // in"; // c'], ['let s = "a\\"b // in";']],
    // Closers longer than any delimiter of the tables, with near copies that overlap them.
    ['cpp', ['x = R"))))(a))))))"; // c'], ['x = R"))))(a))))))";']],
    ['cpp', ['x = R"))))(a)))))x" // in', ')))))"; // c'], ['x = R"))))(a)))))x" // in', ')))))";']],
    ['cpp', ['s = R"abab(x)abab)ababa)abab"; // c'], ['s = R"abab(x)abab)ababa)abab";']],
    ['rust', ['let s = r#####"a "#### "####x"#####; // c'], ['let s = r#####"a "#### "####x"#####;']],
    ['rust', ['let s = r#####"', '"####"####// in', '"#####; // c'], ['let s = r#####"', '"####"####// in', '"#####;']],
  ]);
});

test('Rust character literals and lifetimes never open a string', () => {
  checkKept([
    ['rust', ["let q = '\"'; // c"], ["let q = '\"';"]],
    ['rust', ["let q = '\\''; // c", "let n = '\\n';"], ["let q = '\\'';", "let n = '\\n';"]],
    ['rust', ["fn f<'a>(x: &'a str) {} // c"], ["fn f<'a>(x: &'a str) {}"]],
    ['rust', ["let e = ''; // c"], ["let e = '';"]],
  ]);
});

test('verbatim strings: no escape, doubled quotes, several lines', () => {
  checkKept([
    ['csharp', ['var p = @"C:\\dir\\"; // c'], ['var p = @"C:\\dir\\";']],
    ['csharp', ['var q = @"say ""hi"" // in"; // c'], ['var q = @"say ""hi"" // in";']],
    ['csharp', ['var m = $@"{a}', '// in', '', '"; // c'], ['var m = $@"{a}', '// in', '', '";']],
    ['csharp', ['var m = @$"x" /* c */;'], ['var m = @$"x" ;']],
    ['csharp', ['var s = "a\\"b // in"; // c'], ['var s = "a\\"b // in";']],
    ['fsharp', ['let p = @"a\\" // c'], ['let p = @"a\\"']],
    ['objective-c', ['NSString *s = @"a\\" // c'], ['NSString *s = @"a\\"']],
  ]);
});

test('PowerShell here-strings open only at the end of a line and close in column 1', () => {
  checkKept([
    ['powershell', ['$x = @"', '# in', '', '  "@', '"@ | Out-Null', '# gone'],
      ['$x = @"', '# in', '', '  "@', '"@ | Out-Null']],
    ['powershell', ["$x = @'  ", '<# in #>', "'@"], ["$x = @'", '<# in #>', "'@"]],
    ['powershell', ['$y = @"x" # c', '# gone'], ['$y = @"x"']],
    ['powershell', ["$t = @'", '"@', "'@", '# gone'], ["$t = @'", '"@', "'@"]],
  ]);
});

test('Lua long comments and long strings', () => {
  checkKept([
    ['lua', ['--[[ x ]] y = 1'], [' y = 1']],
    ['lua', ['--[==[', ']]', 'still comment', ']==] z = 2'], [' z = 2']],
    ['lua', ['s = [[ -- in ]] -- c'], ['s = [[ -- in ]]']],
    ['lua', ['s = [=[', '', ']]', ']=]'], ['s = [=[', '', ']]', ']=]']],
    ['lua', ['-- plain', 'x = t[1] -- c', '--[ not long', 'y'], ['x = t[1]', 'y']],
    ['lua', ['--[=====[', ']====]', ']======]', ']=====] x = 1'], [' x = 1']],
    ['lua', ['s = [===[ -- in ]==] ]====] ]===] -- c'], ['s = [===[ -- in ]==] ]====] ]===]']],
  ]);
  assert.deepEqual(counts('lua', ['--[[', '', ']]']), { commentLines: 3, blankLines: 0 });
});

test('here-documents: openers, unscanned bodies and end tests', () => {
  checkKept([
    ['shell', ['cat <<-EOF # kept', '# in', '\t\tEOF', '# gone'], ['cat <<-EOF # kept', '# in', '\t\tEOF']],
    ['shell', ['cat <<EOF', '\tEOF', ' EOF', 'EOF ', 'EOF', '# gone'],
      ['cat <<EOF', '\tEOF', ' EOF', 'EOF', 'EOF']],
    ['shell', ["cat << 'END'", '$x # in', 'END'], ["cat << 'END'", '$x # in', 'END']],
    ['shell', ['cat <<"END"', 'END'], ['cat <<"END"', 'END']],
    ['shell', ['x=$((1<<2)) # c', 'y=$((a<<$b)) # c'], ['x=$((1<<2))', 'y=$((a<<$b))']],
    ['shell', ['echo $((a<<b)) # kept', '# in', 'b', '# gone'], ['echo $((a<<b)) # kept', '# in', 'b']],
    ['shell', ['cat <<< word # c', '# gone', 'x'], ['cat <<< word', 'x']],
    ['shell', ['cat <<<word', '# gone'], ['cat <<<word']],
    ['php', ['$a = <<<EOT', '# in', '  EOT;', '# gone'], ['$a = <<<EOT', '# in', '  EOT;']],
    ['php', ['$a = <<<"EOT"', '// in', 'EOT', '// gone'], ['$a = <<<"EOT"', '// in', 'EOT']],
    ['php', ["$a = <<<'EOT'", 'EOT,', 'EOT'], ["$a = <<<'EOT'", 'EOT,', 'EOT']],
    ['ruby', ['x = <<~EOS', '  # in', '    EOS', '# gone'], ['x = <<~EOS', '  # in', '    EOS']],
    ['ruby', ['a << b # c', 'class << self', 'x = <<-A + <<B', '# in', 'A'],
      ['a << b', 'class << self', 'x = <<-A + <<B', '# in', 'A']],
    ['ruby', ['x = << EOS # c'], ['x = << EOS']],
  ]);
  const text = ['cat <<EOF', '', '  ', 'EOF'].join('\n');
  assert.deepEqual(stripComments(text, profile('shell')), {
    lines: ['cat <<EOF', '', '  ', 'EOF'], commentLines: 0, blankLines: 2,
  });
  assert.equal(isHeredocEnd('\t\tEOF', { delimiter: 'EOF', kind: 'shell', stripTabs: true }), true);
  assert.equal(isHeredocEnd('\t\tEOF', { delimiter: 'EOF', kind: 'shell', stripTabs: false }), false);
  assert.equal(isHeredocEnd('\tEOF', { delimiter: 'EOF', kind: 'ruby', stripTabs: false }), true);
  assert.equal(isHeredocEnd(' EOF; ', { delimiter: 'EOF', kind: 'php', stripTabs: false }), true);
});

test('opener lines: a here-string protects its blank text, a here-document does not', () => {
  const cases = [
    ['powershell', '@"', { text: '@"', comment: false, protectBlank: true }, 'heredoc'],
    ['powershell', '/* */ # x', { text: '/* */ ', comment: true, protectBlank: false }, 'code'],
    ['shell', 'cat <<E # c', { text: 'cat <<E # c', comment: false, protectBlank: false }, 'heredoc'],
    ['php', '/* c */<<<E', { text: '<<<E', comment: true, protectBlank: false }, 'heredoc'],
  ];
  for (const [id, line, expected, mode] of cases) {
    const state = newStripState();
    assert.deepEqual(stripLine(line, profile(id), state), expected, line);
    assert.equal(state.mode, mode, line);
  }
  const state = newStripState();
  stripLine('$s = "', profile('powershell'), state);
  assert.deepEqual(stripLine('x" + @"', profile('powershell'), state), {
    text: 'x" + @"', comment: false, protectBlank: true,
  });
  assert.deepEqual(state.heredoc, { delimiter: '"@', kind: 'powershell', stripTabs: false });
});

test('regular-expression literals are copied whole where one may begin', () => {
  checkKept([
    ['javascript', ['x = /"/; // c'], ['x = /"/;']],
    ['javascript', ["r = /[/*']/g; y(); // c"], ["r = /[/*']/g; y();"]],
    ['javascript', ['a = b / c; // d', 'e = f(x) / 2 // g'], ['a = b / c;', 'e = f(x) / 2']],
    ['javascript', ['return /a\\/b"/i.test(s) // c'], ['return /a\\/b"/i.test(s)']],
    ['javascript', ['/x"/.test(s) // c', '  /\'/ // d'], ['/x"/.test(s)', '  /\'/']],
    ['javascript', ['f(/\'/, 1) // c', 'a = [/"/] // c'], ["f(/'/, 1)", 'a = [/"/]']],
    ['javascript', ['x = /ab\\', '"s" // c'], ['x = /ab\\', '"s"']],
    ['typescript', ['if (typeof /"/ === t) {} // c'], ['if (typeof /"/ === t) {}']],
    ['groovy', ['def p = ~/a"b/ // c'], ['def p = ~/a"b/']],
    // A literal that never closes does not stop a later one on the line, nor on the next.
    ['javascript', ['x = /[ /a"/ // c'], ['x = /[ /a"/']],
    ['javascript', ['x = /[ never closed', 'y = /"/ // c'], ['x = /[ never closed', 'y = /"/']],
  ]);
  const allowed = [
    ['', true], ['  ', true], ['x =', true], ['f(', true], ['a, ', true], ['!', true],
    ['return', true], ['x = typeof ', true], ['await', true], ['a in', true],
    ['x', false], ['f(x)', false], ['a[0]', false], ['}', false], ['2', false],
    ['xreturn', false], ['min', false], ['obj.of_', false], ['"s"', false],
  ];
  for (const [text, expected] of allowed) assert.equal(regexAllowedAfter(text), expected, text);
});

test('markup quotes open strings only inside tags; a quoted attribute guards a comment opener', () => {
  checkKept([
    ['html', ["<p>Don't stop</p>", '<!-- gone -->', '', '<p>It\'s "here"</p> <!-- gone -->'],
      ["<p>Don't stop</p>", '<p>It\'s "here"</p>']],
    ['html', ['<a title="<!-- in" href=\'x\'>', '<!-- gone -->'], ['<a title="<!-- in" href=\'x\'>']],
    ['html', ['<div', '  title="a', '', '<!-- in -->"', '  class=\'b\'>', "</div> it's <!-- gone -->"],
      ['<div', '  title="a', '', '<!-- in -->"', '  class=\'b\'>', "</div> it's"]],
    ['html', ['a < b, "c <!-- gone --> d'], ['a < b, "c  d']],
    ['html', ['<!DOCTYPE html><?xml version="1.0"?>', '<br/>\'x <!-- gone -->'],
      ['<!DOCTYPE html><?xml version="1.0"?>', "<br/>'x"]],
    ['html-mixed', ['<template>', "  <p>It doesn't work</p>", '  <!-- gone -->', '', '</template>'],
      ['<template>', "  <p>It doesn't work</p>", '</template>']],
    ['xml', ["<a t='x'>Don't</a>", '<!-- gone -->', "<s>What\\'s New</s>", '', '<!-- gone -->'],
      ["<a t='x'>Don't</a>", "<s>What\\'s New</s>"]],
  ]);
  const state = newStripState();
  stripLine('<input', profile('html'), state);
  assert.equal(state.inTag, true);
  stripLine('value="x">', profile('html'), state);
  assert.equal(state.inTag, false);
});

test('script and style bodies: quotes guard, only the end tag is markup', () => {
  const page = ['<script>', "var open = '<!--';", 'foo();', '</script>', '<p>x</p>', 'after'];
  checkKept([
    ['html', page, page],
    ['html-mixed', ['<script setup>', 'const s = "<!--";', '</script>', '<!-- gone -->'],
      ['<script setup>', 'const s = "<!--";', '</script>']],
    ['html', ['<style>', "a::after { content: '<!--'; }", '</style>', "<p>it's</p> <!-- gone -->"],
      ['<style>', "a::after { content: '<!--'; }", '</style>', "<p>it's</p>"]],
    ['xml', ['<svg><style type="text/css"><![CDATA[', "text { font: '<!--' }", ']]></style>', '<!-- gone -->'],
      ['<svg><style type="text/css"><![CDATA[', "text { font: '<!--' }", ']]></style>']],
    // `a<b` inside a body opens no tag, so `>` after it starts no body and quotes go on
    // guarding; the end tag, in any letter case and with blanks, ends the body.
    ['html', ['<SCRIPT type="x">', 'if (a<b) { s = "x"; }', '</Script >', "<p>it's</p>", '<!-- gone -->'],
      ['<SCRIPT type="x">', 'if (a<b) { s = "x"; }', '</Script >', "<p>it's</p>"]],
    // Outside a string a comment opener is still a comment in a body.
    ['html', ['<script>', 'x(); <!-- gone -->', '</script>'], ['<script>', 'x();', '</script>']],
    // Names that only begin like script or style, and a self-closing tag, start no body.
    ['html', ['<scripts>', "it's <!-- gone -->", '<script src="a.js"/>', "it's <!-- gone -->", '<style-x>', "it's"],
      ['<scripts>', "it's", '<script src="a.js"/>', "it's", '<style-x>', "it's"]],
    // An opening tag spread over lines starts the body at its `>`.
    ['html', ['<script', '  src="a">', "'<!--'", '</script>', '<!-- gone -->'],
      ['<script', '  src="a">', "'<!--'", '</script>']],
  ]);
  assert.deepEqual(counts('html', ['<script>', "s = '", '', "';", '</script>', '', '<!-- c -->']),
    { commentLines: 1, blankLines: 2 });
});
