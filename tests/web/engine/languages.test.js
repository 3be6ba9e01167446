import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  ambiguousExtensions,
  buildLanguageIndex,
  detectLanguage,
  doubledQuoteRule,
  languageIndex,
  languageProfiles,
  quoteRule,
  rawQuoteRule,
} from '../../../web/engine/languages.js';

const idOf = (profile) => (profile ? profile.id : null);

test('the tables hold 64 profiles, 144 extensions and 6 file names, each claimed once', () => {
  assert.equal(languageProfiles.length, 64);
  const extensions = languageProfiles.flatMap((p) => p.extensions);
  const filenames = languageProfiles.flatMap((p) => p.filenames);
  assert.equal(extensions.length, 144);
  assert.equal(new Set(extensions).size, 144);
  assert.deepEqual(filenames, [
    'GNUmakefile', 'makefile', 'Makefile', 'Dockerfile', 'Containerfile', 'CMakeLists.txt',
  ]);
  assert.equal(languageIndex.byExtension.size, 144);
  assert.equal(languageIndex.byFilename.size, 6);
  assert.equal(languageIndex.byId.size, 64);
  for (const extension of extensions) {
    assert.equal(extension, extension.toLowerCase());
    assert.ok(extension.startsWith('.'));
  }
  assert.deepEqual(Object.keys(ambiguousExtensions), ['.m', '.v', '.inc', '.ts']);
});

test('profiles keep their order, lists and flags', () => {
  const ids = languageProfiles.map((p) => p.id);
  assert.deepEqual(ids.slice(0, 6), ['c', 'cpp', 'csharp', 'java', 'javascript', 'typescript']);
  assert.deepEqual(ids.slice(-3), ['nix', 'tex', 'coffee']);
  const byId = languageIndex.byId;
  const specials = languageProfiles.filter((p) => p.special).map((p) => [p.id, p.special]);
  assert.deepEqual(specials, [
    ['cpp', 'cpp'], ['javascript', 'js'], ['typescript', 'js'], ['groovy', 'js'],
    ['python', 'python'], ['ruby', 'ruby'], ['perl', 'perl'], ['php', 'php'],
    ['shell', 'shell'], ['powershell', 'powershell'], ['go', 'go'], ['rust', 'rust'],
    ['lua', 'lua'], ['cobol', 'cobol'], ['fortran', 'fortran'], ['fortran-fixed', 'fortran'],
    ['matlab', 'matlab'], ['vb', 'vb'],
  ]);
  assert.deepEqual(
    languageProfiles.filter((p) => p.verbatimQuotes).map((p) => p.id),
    ['csharp', 'fsharp', 'objective-c'],
  );
  assert.deepEqual(languageProfiles.filter((p) => p.fixedForm).map((p) => p.id), ['fortran-fixed']);
  assert.deepEqual(byId.get('tex').quotes, []);
  assert.deepEqual(byId.get('dockerfile').extensions, []);
  assert.deepEqual(byId.get('lisp').blockComments, [{ open: '#|', close: '|#', nested: true }]);
  assert.deepEqual(byId.get('delphi').blockComments.map((b) => b.open), ['{', '(*']);
  assert.deepEqual(
    byId.get('batch').lineComments[0],
    {
      token: 'REM', whitespaceBefore: false, lineStartOnly: true, notAfter: null,
      caseInsensitive: true, wordBoundary: true,
    },
  );
  assert.equal(byId.get('perl').lineComments[0].notAfter, '$');
  assert.deepEqual(byId.get('toml').quotes, [
    { open: '"""', close: '"""', escape: '\\', multiline: true, doubled: false },
    { open: "'''", close: "'''", escape: null, multiline: true, doubled: false },
    { open: "'", close: "'", escape: null, multiline: false, doubled: false },
    { open: '"', close: '"', escape: '\\', multiline: false, doubled: false },
  ]);
  assert.deepEqual(byId.get('powershell').quotes, [
    { open: "'", close: "'", escape: null, multiline: true, doubled: true },
    { open: '"', close: '"', escape: '`', multiline: true, doubled: false },
  ]);
  assert.ok(Object.isFrozen(languageProfiles) && Object.isFrozen(byId.get('c').quotes[0]));
});

test('quote rule makers fill their defaults and let extra fields replace them', () => {
  assert.deepEqual(quoteRule('"'), {
    open: '"', close: '"', escape: '\\', multiline: false, doubled: false,
  });
  assert.deepEqual(rawQuoteRule('<', '>'), {
    open: '<', close: '>', escape: null, multiline: true, doubled: false,
  });
  assert.deepEqual(doubledQuoteRule("'", "'", { multiline: false }), {
    open: "'", close: "'", escape: null, multiline: false, doubled: true,
  });
});

test('detection by file name and extension', () => {
  const cases = [
    ['Makefile', 'makefile'], ['src/Makefile', 'makefile'], ['src\\Makefile', 'makefile'],
    ['makefile', 'makefile'], ['GNUmakefile', 'makefile'], ['MAKEFILE', null],
    ['GNUMakefile', null], ['rules.mk', 'makefile'], ['build.makefile', 'makefile'],
    ['Dockerfile', 'dockerfile'], ['Containerfile', 'dockerfile'], ['dockerfile', null],
    ['Dockerfile.dev', null], ['app.dockerfile', null],
    ['CMakeLists.txt', 'cmake'], ['sub/CMakeLists.txt', 'cmake'], ['cmakelists.txt', null],
    ['notes.txt', null],
    ['Main.JAVA', 'java'], ['X.C', 'c'], ['x.H', 'c'], ['x.S', 'assembly'], ['x.R', 'r'],
    ['x.F', 'fortran-fixed'], ['x.h', 'c'], ['x.hpp', 'cpp'],
    // These C++ spellings are not in the table; they stay unclaimed.
    ['x.cc', null], ['x.cxx', null], ['x.hh', null], ['x.hxx', null],
    ['.gitignore', null], ['.bashrc', null], ['.eslintrc.js', 'javascript'],
    ['x.hs-boot', 'haskell'], ['name.', null], ['types/x.d.ts', 'typescript'],
    ['a/b.dir/noext', null], ['', null],
  ];
  for (const [path, expected] of cases) {
    assert.equal(idOf(detectLanguage(path, '')), expected, path);
  }
});

test('ambiguous extensions are settled by the text, both ways', () => {
  const cases = [
    ['x.m', '#import <Foundation/Foundation.h>\n', 'objective-c'],
    ['x.m', 'x = 1;\n\t@interface Foo : NSObject\n', 'objective-c'],
    ['x.m', 'a = 1;\r@end', 'objective-c'],
    ['x.m', '  #include "a.h"', 'objective-c'],
    ['x.m', '#importx\n', 'matlab'],
    ['x.m', 'y = x #import z', 'matlab'],
    ['x.m', 'function y = f(x)\n  y = x.^2;\nend\n', 'matlab'],
    ['x.m', '', 'matlab'],
    ['x.v', '// module list\nfn main() {}', 'verilog'],
    ['x.v', 'wire a;', 'verilog'],
    ['x.v', 'modules:=1', 'vlang'],
    ['x.v', 'fn  main() {}', 'vlang'],
    ['x.v', 'fn\tmain()', 'vlang'],
    ['x.v', 'println(x)', 'vlang'],
    ['x.v', 'println (x)', 'vlang'],
    ['x.v', 'a:=b', 'vlang'],
    ['x.v', "println('hi')", 'verilog'],
    ['x.v', 'a := b', 'verilog'],
    ['x.v', 'a:= b', 'verilog'],
    ['x.v', 'fnmain()', 'verilog'],
    ['x.v', 'nothing here', 'verilog'],
    ['x.inc', 'echo 1;\n<?php foo();', 'php'],
    ['x.inc', '<?PHP foo();', 'delphi'],
    ['x.inc', 'procedure X;', 'delphi'],
    ['x.ts', '<?xml version="1.0"?>\n<TS/>', 'xml'],
    ['x.ts', '\n\n   <?xml version="1.0"?>', 'xml'],
    ['x.ts', '<?xml-stylesheet?>', 'xml'],
    ['x.ts', '<?xml', 'xml'],
    ['x.ts', 'const a = 1;\n<?xml version="1.0"?>', 'typescript'],
    ['x.ts', '<?xmlfoo', 'typescript'],
    ['x.ts', 'export const a = 1;', 'typescript'],
    ['X.TS', '<?xml ?>', 'xml'],
  ];
  for (const [path, text, expected] of cases) {
    assert.equal(idOf(detectLanguage(path, text)), expected, `${path}: ${JSON.stringify(text)}`);
  }
  for (const [path, expected] of [
    ['a.m', 'matlab'], ['a.v', 'verilog'], ['a.inc', 'delphi'], ['a.ts', 'typescript'],
  ]) {
    assert.equal(idOf(detectLanguage(path)), expected, path);
    assert.equal(idOf(detectLanguage(path, null)), expected, path);
  }
});

test('contradictory tables are refused with the first contradiction', () => {
  const make = (id, extensions = [], filenames = []) => ({ id, extensions, filenames, quotes: [] });
  const cases = [
    [[make('a'), make('a')], {}, 'Duplicate language profile id: a'],
    [[make('a', ['.X']), make('b', ['.x'])], {}, 'Duplicate language extension: .x'],
    [[make('a', ['.y', '.y'])], {}, 'Duplicate language extension: .y'],
    [[make('a', [], ['Build']), make('b', [], ['Build'])], {}, 'Duplicate language filename: Build'],
    [[make('a', ['.q'])], { '.q': [{ profileId: 'zz', test: () => true }] },
      'Unknown ambiguous profile: zz'],
  ];
  for (const [profiles, ambiguous, message] of cases) {
    assert.throws(() => buildLanguageIndex(profiles, ambiguous), { message });
  }
  const accepted = buildLanguageIndex(
    [make('a', [], ['Makefile']), make('b', [], ['makefile'])], {},
  );
  assert.equal(accepted.byFilename.size, 2);
});
