import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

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
import {
  RULES_OF_FLAG, RULES_OF_TAG, SCANNERS, furtherRulesOf,
} from '../../../web/engine/stripper-rules.js';

import { seededRandom } from '../seeded-random.js';

const idOf = (profile) => (profile ? profile.id : null);

test('every extension and file name of a profile resolves to that profile', () => {
  for (const profile of languageProfiles) {
    for (const extension of profile.extensions) {
      // An ambiguous extension falls back on the profile that lists it when no test passes.
      assert.equal(detectLanguage(`src/x${extension}`, ''), profile, extension);
      assert.equal(detectLanguage(`x${extension.toUpperCase()}`), profile, extension);
    }
    for (const filename of profile.filenames) {
      assert.equal(detectLanguage(`a/b/${filename}`, ''), profile, filename);
    }
  }
  for (const [extension, rules] of Object.entries(ambiguousExtensions)) {
    for (const { profileId } of rules) assert.ok(languageIndex.byId.has(profileId), `${extension}: ${profileId}`);
  }
});

test('tags and flags agree with the rules they switch on', () => {
  const used = new Set();
  for (const profile of languageProfiles) {
    if (profile.special !== null) {
      assert.ok(Object.hasOwn(RULES_OF_TAG, profile.special), `${profile.id}: ${profile.special}`);
      used.add(profile.special);
    }
    assert.equal(typeof profile.verbatimQuotes, 'boolean', profile.id);
    assert.equal(typeof profile.fixedForm, 'boolean', profile.id);
  }
  // No tag without a profile, no rule that nothing switches on.
  assert.deepEqual([...used].sort(), Object.keys(RULES_OF_TAG).sort());
  const switched = [...Object.values(RULES_OF_TAG), ...Object.values(RULES_OF_FLAG)];
  assert.deepEqual(
    switched.flatMap((rules) => rules.scanners ?? []).sort(),
    SCANNERS.map((entry) => entry.name).sort(),
  );
  for (const profile of languageProfiles) {
    const { scanners, wholeLines } = furtherRulesOf(profile);
    assert.equal(scanners.length > 0 || wholeLines.length > 0,
      profile.special !== null || profile.verbatimQuotes || profile.fixedForm, profile.id);
  }
  assert.throws(() => furtherRulesOf({ special: 'python' }), { message: 'Unknown special tag: python' });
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
    // a backslash is part of the name, so src\Makefile is no Makefile; x\y.c is C
    ['Makefile', 'makefile'], ['src/Makefile', 'makefile'], ['src\\Makefile', null], ['x\\y.c', 'c'],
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
    // White space before the word stays on its line; any line start counts.
    ['x.m', '\v#import "a.h"', 'objective-c'],
    ['x.m', 'x = 1;\f@end', 'matlab'],
    ['x.m', 'x = 1;\n\f@end', 'objective-c'],
    ['x.m', 'x = 1;\u2028 @class A;', 'objective-c'],
    ['x.m', 'x = 1;\u2029@protocol P', 'objective-c'],
    ['x.m', 'x = 1;\u0085#import a', 'matlab'],
    ['x.m', '\ufeff\u00a0\u3000#include <a.h>', 'objective-c'],
    ['x.m', 'x\n \n\t\r\n#importx\n', 'matlab'],
    // Long runs of blank lines, before MATLAB code and before a directive.
    ['x.m', `${'\n'.repeat(40000)}x = 1;\n`, 'matlab'],
    ['x.m', `${' \r\n'.repeat(20000)}\t#import "a.h"`, 'objective-c'],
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
    ['x.inc', '#include "a.h"\n<?php foo();', 'php'],
    ['x.inc', '<?PHP foo();', 'delphi'],
    ['x.inc', 'procedure X;', 'delphi'],
    // C and assembly includes: a preprocessor line, and no sign of Pascal.
    ['x.inc', '/* uECC */\n#ifndef _ASM_H_\nstatic void f(void) {\n}', 'c'],
    ['x.inc', '  #  define N 4\n\tmovw r0, r1', 'c'],
    ['x.inc', '#includes', 'delphi'],
    ['x.inc', 'x = 1; #define N', 'delphi'],
    // Pascal translations of C headers keep the C lines in their comments.
    ['x.inc', '{\n#include <apr.h>\n}\nprocedure X;', 'delphi'],
    ['x.inc', '{$IFDEF X}\n#define Y\n{$ENDIF}', 'delphi'],
    ['x.inc', 'CONST\n{ #define A 1 }\n  A = 1;', 'delphi'],
    ['x.inc', '(* #if 0 *)\nconst B = 2;', 'delphi'],
    ['x.inc', '#if 0\nx := 1;', 'delphi'],
    ['x.inc', '#define T 1\nconst int t = T;', 'c'],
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

// The text tests exactly as they are written for the four extensions, `\s` crossing line
// ends included; the last entry of each list is the fallback.
const TESTS_AS_WRITTEN = {
  '.m': [
    ['objective-c', (text) => /^\s*(?:#import|#include|@interface|@implementation|@protocol|@class|@end)\b/m.test(text)],
    ['matlab', () => true],
  ],
  '.v': [
    ['verilog', (text) => /\b(?:module|endmodule|input|output|wire|reg|assign|always)\b/.test(text)],
    ['vlang', (text) => /\b(?:fn\s+main|println\s*\(|:=)\b/.test(text)],
    ['verilog', () => true],
  ],
  '.inc': [
    ['php', (text) => text.includes('<?php')],
    ['c', (text) => /^[^\S\n\r\u2028\u2029]*#[^\S\n\r\u2028\u2029]*(?:include|define|undef|if|ifdef|ifndef|elif|else|endif|pragma|error)\b/m.test(text)
      && !/\{\$|\bprocedure\b|:=|^[^\S\n\r\u2028\u2029]*(?:(?:type|const|var)[^\S\n\r\u2028\u2029]*$|const[^\S\n\r\u2028\u2029]+\w+[^\S\n\r\u2028\u2029]*=)/im.test(text)],
    ['delphi', () => true],
  ],
  '.ts': [['xml', (text) => /^\s*<\?xml\b/.test(text)], ['typescript', () => true]],
};

const decideAsWritten = (extension, text) => TESTS_AS_WRITTEN[extension].find(([, passes]) => passes(text))[0];

// Files of this machine with the four extensions, and C and Objective-C sources and headers
// for more line-start directives; a bounded number of each, walked in name order.
const REAL_ROOTS = ['/usr/include', '/usr/share', fileURLToPath(new URL('../../../node_modules', import.meta.url))];
const REAL_EXTENSIONS = ['.m', '.mm', '.ts', '.v', '.inc', '.h'];
const FILES_PER_EXTENSION = 150;

function realFiles() {
  const found = new Map(REAL_EXTENSIONS.map((extension) => [extension, []]));
  const walk = (dir, depth) => {
    let entries;
    try {
      entries = readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1));
    } catch {
      return;
    }
    for (const entry of entries) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) {
        if (depth < 10) walk(path, depth + 1);
        continue;
      }
      const list = found.get(entry.name.slice(entry.name.lastIndexOf('.')));
      if (entry.isFile() && list && list.length < FILES_PER_EXTENSION && statSync(path).size < 1 << 19) {
        list.push(path);
      }
    }
  };
  for (const root of REAL_ROOTS) walk(root, 0);
  return [...found.values()].flat();
}

const TEXT_PIECES = [
  '\n', '\r', '\r\n', '\u2028', '\u2029', '\u0085', ' ', '\t', '\v', '\f', '\u00a0', '\u1680', '\u2007',
  '\u202f', '\u205f', '\u3000', '\ufeff',
  '#import', '#include', '@interface', '@implementation', '@protocol', '@class', '@end', '@en',
  'x', '_', '1', '(', '"', '<?xml', '<?php', '<?PHP', 'module', 'wire', 'fn', 'main', 'println', ':=',
  '#', '#include', '#if', 'define', '{$', 'procedure', 'PROCEDURE', 'const', 'Type', 'var', '=', ':',
];

function randomTexts(count) {
  const random = seededRandom(20250402);
  const texts = [];
  for (let i = 0; i < count; i += 1) {
    let text = '';
    for (let k = Math.floor(random() * 16); k > 0; k -= 1) {
      text += TEXT_PIECES[Math.floor(random() * TEXT_PIECES.length)];
    }
    texts.push(text);
  }
  return texts;
}

test('the text tests decide as written, on this machine\'s files and on random texts', () => {
  const samples = [
    ...realFiles().map((path) => [path, new TextDecoder().decode(readFileSync(path))]),
    ...randomTexts(20000).map((text) => [JSON.stringify(text), text]),
  ];
  for (const [label, text] of samples) {
    for (const extension of Object.keys(TESTS_AS_WRITTEN)) {
      assert.equal(idOf(detectLanguage(`x${extension}`, text)), decideAsWritten(extension, text), `${extension}: ${label}`);
    }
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
