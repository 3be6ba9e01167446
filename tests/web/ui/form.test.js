import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  formDefaults,
  parseLineCount,
  parseIgnoreText,
  parseFiltersText,
  validateForm,
  buildOverrides,
} from '../../../web/ui/form.js';

test('parseLineCount reads counts, hex/octal/binary, inf; refuses the rest', () => {
  const cases = [
    ['3000', 3000],
    ['  42\t', 42],
    ['1.5', 1.5],
    ['+7', 7],
    ['1e3', 1000],
    ['.5', 0.5],
    [' 0x10 ', 16],
    ['0X1f', 31],
    ['0o17', 15],
    ['0B101', 5],
    ['inf', Infinity],
    ['Inf', Infinity],
    ['  INF  ', Infinity],
    ['\u3000inf\u00a0', Infinity],
    ['', null],
    ['   ', null],
    ['0', null],
    ['-5', null],
    ['-0x10', null],
    ['abc', null],
    ['12abc', null],
    ['1,000', null],
    ['Infinity', null],
    ['-Infinity', null],
    ['infinite', null],
    ['1e400', null],
    ['0x', null],
  ];
  for (const [text, expected] of cases) {
    assert.equal(parseLineCount(text), expected, JSON.stringify(text));
  }
});

test('ignore text splits at line ends and filters at commas, trimmed, blanks dropped', () => {
  assert.deepEqual(parseIgnoreText(''), []);
  assert.deepEqual(parseIgnoreText(' build/ \r\n\r\n*.log\n  \nvendor/**\n'), ['build/', '*.log', 'vendor/**']);
  assert.deepEqual(parseFiltersText(''), []);
  assert.deepEqual(parseFiltersText(' .C , .Java,,Makefile , '), ['.c', '.java', 'makefile']);
});

test('validateForm collects every problem in order', () => {
  const form = (changes) => ({ ...formDefaults, ...changes });
  const header = '启用页眉时必须填写软件名称和版本号';
  const count = '提取行数必须是正数或 Inf';
  const mode = '选行模式无效';
  const cases = [
    [{}, []],
    [{ headerEnabled: true, softwareName: 'Foo', softwareVersion: 'V1' }, []],
    [{ headerEnabled: false, softwareName: '', softwareVersion: '' }, []],
    [{ headerEnabled: true, softwareName: '   ', softwareVersion: '1.0' }, [header]],
    [{ headerEnabled: true, softwareName: 'Foo', softwareVersion: '\u3000' }, [header]],
    [{ headerEnabled: true, softwareName: 'Foo', softwareVersion: '', linesToExtract: '0' }, [header, count]],
    [{ linesToExtract: '' }, [count]],
    [{ linesToExtract: 'Infinity' }, [count]],
    [{ linesToExtract: ' inf ' }, []],
    [{ linesToExtract: '1.5' }, []],
    [{ selectionMode: 'continuous' }, []],
    [{ selectionMode: 'tail' }, [mode]],
    [{ headerEnabled: true, linesToExtract: 'abc', selectionMode: '' }, [header, count, mode]],
  ];
  for (const [changes, expected] of cases) {
    assert.deepEqual(validateForm(form(changes)), expected, JSON.stringify(changes));
  }
});

test('buildOverrides gives every key, in order, from the trimmed form', () => {
  const overrides = buildOverrides({
    ...formDefaults,
    softwareName: '  Foo ',
    softwareVersion: ' V1\t',
    headerEnabled: true,
    pageNumberEnabled: true,
    linesToExtract: ' 0x10 ',
    ignoreText: 'dist/\r\n\n*.min.js',
    filtersText: '.C, Makefile',
    useGitignore: false,
    removeBlankLines: false,
    encoding: 'gb18030',
  });
  assert.deepEqual(Object.entries(overrides), [
    ['headerEnabled', true],
    ['softwareName', 'Foo'],
    ['softwareVersion', 'V1'],
    ['pageNumberEnabled', true],
    ['linesToExtract', 16],
    ['selectionMode', 'head-tail'],
    ['additionalIgnorePatterns', ['dist/', '*.min.js']],
    ['filters', ['.c', 'makefile']],
    ['useGitignore', false],
    ['useDefaultIgnores', true],
    ['removeComments', true],
    ['removeBlankLines', false],
    ['includeUnknown', true],
    ['encoding', 'gb18030'],
  ]);
});

test('the defaults overrule the settings file with empty values, not absent ones', () => {
  const overrides = buildOverrides(formDefaults);
  assert.equal(overrides.softwareName, '');
  assert.equal(overrides.softwareVersion, '');
  assert.deepEqual(overrides.filters, []);
  assert.deepEqual(overrides.additionalIgnorePatterns, []);
  assert.equal(overrides.linesToExtract, 3000);
  assert.equal(buildOverrides({ ...formDefaults, linesToExtract: 'INF' }).linesToExtract, Infinity);
  assert.ok(Object.values(overrides).every((value) => value !== null && value !== undefined));
  assert.ok(Object.isFrozen(formDefaults));
});
