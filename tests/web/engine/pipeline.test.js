import { test } from 'node:test';
import assert from 'node:assert/strict';
import { runExtraction } from '../../../web/engine/pipeline.js';

const encoder = new TextEncoder();

/**
 * An in-memory ProjectSource. `files` maps a path to its content: a text, bytes, or an
 * Error that reading the file fails with. `calls` records every call in order.
 */
function memorySource(files, { errors = [], failList, sizes = {}, onCall } = {}) {
  const calls = [];
  const contents = new Map(Object.entries(files));
  const listed = [...contents.keys()].map((path) => {
    const name = path.slice(path.lastIndexOf('/') + 1);
    const dot = name.lastIndexOf('.');
    const content = contents.get(path);
    const size = sizes[path] ?? (typeof content === 'string' ? encoder.encode(content).length : content.length ?? 0);
    return { path, name, extension: dot > 0 ? name.slice(dot).toLowerCase() : '', size };
  });
  return {
    calls,
    async listFiles() {
      calls.push('list');
      onCall?.('list', calls);
      if (failList?.(calls)) throw new Error('Project root is not a directory: /gone');
      // Listed in reverse so that the run's own ordering is what puts files in path order.
      return { files: listed.map((file) => ({ ...file })).reverse(), errors: errors.map((e) => ({ ...e })) };
    },
    async readFile(file) {
      calls.push(`read ${file.path}`);
      onCall?.(`read ${file.path}`, calls);
      const content = contents.get(file.path);
      if (content instanceof Error) throw content;
      return typeof content === 'string' ? encoder.encode(content) : content;
    },
    async readMetadata(file) {
      return { ...file };
    },
  };
}

const lines = (prefix, count) => Array.from({ length: count }, (_, i) => `${prefix}${i + 1};`);
const reads = (source) => source.calls.filter((call) => call.startsWith('read ')).map((call) => call.slice(5));

test('a run strips, concatenates in path order, selects and paginates', async () => {
  const source = memorySource({
    'src/b.c': '/* header */\nint b = 1; // trailing\n\n\tb++;\n',
    'src/a.c': 'int a;\n// only a comment\n',
    'main.go': 'package main\n',
    'notes.txt': 'free text // stays\n',
    'README.md': '# ignored by the built-in list\n',
  });
  const result = await runExtraction({ source, overrides: { softwareName: 'Demo', softwareVersion: 'V1.0' } });

  assert.deepEqual(result.selection, {
    lines: ['package main', 'free text // stays', 'int a;', 'int b = 1;', '\tb++;'],
    totalLines: 5,
    selectedLines: 5,
    omittedLines: 0,
    mode: 'head-tail',
    truncated: false,
  });
  assert.deepEqual(result.model.pages, [{ number: 1, lines: result.selection.lines }]);
  assert.equal(result.model.fontSizePt, 8);
  assert.deepEqual(result.model.header, { enabled: false, softwareName: 'Demo', softwareVersion: 'V1.0', pageNumberEnabled: false });

  const plain = result.summary.toJSON();
  assert.deepEqual(plain.files, { total: 5, included: 4, ignored: 1, skipped: 0 });
  assert.deepEqual(plain.languages, [
    { id: 'c', files: 2, lines: 3 },
    { id: 'go', files: 1, lines: 1 },
    { id: 'unknown', files: 1, lines: 1 },
  ]);
  assert.deepEqual(plain.ignored, [{ path: 'README.md', reason: 'built-in ignore (README*)' }]);
  // Comment-only lines of included files, and blank lines (the final empty line of
  // each text counts too): a.c 1+1, b.c 1+2, main.go 0+1, notes.txt 0+1.
  assert.equal(plain.selection.commentLines, 2);
  assert.equal(plain.selection.blankLines, 5);

  // Files are read in path order, ignored ones never.
  assert.deepEqual(reads(source), ['main.go', 'notes.txt', 'src/a.c', 'src/b.c']);
  assert.equal(source.calls.filter((call) => call === 'list').length, 2);
  assert.deepEqual(result.config, { found: false, path: null, config: {} });
  assert.equal(result.options.linesToExtract, 3000);
});

test('every file ends as exactly one of included, ignored or skipped', async () => {
  const source = memorySource(
    {
      'a/huge.c': 'int huge;\n',
      'build/out.c': 'int generated;\n',
      'keep.c': 'int keep;\n',
      'logo.c': new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 0, 1, 2]),
      'lost.c': new Error('No such file or directory (os error 2)'),
      'mystery.xyz': 'what is this\n',
      'node_modules/lib/index.js': 'module.exports = 1;\n',
      'only-comments.c': '// one\n// two\n',
      'script.min.js': 'var a=1;\n',
    },
    {
      errors: [
        { path: 'private', message: 'Permission denied (os error 13)', kind: 'readdir' },
        { path: 'link.c', message: 'Symbolic link skipped', kind: 'symlink' },
      ],
      sizes: { 'a/huge.c': 5242881 },
    },
  );
  const { summary } = await runExtraction({ source, overrides: { includeUnknown: false } });
  const plain = summary.toJSON();

  assert.deepEqual(plain.skipped, [
    { path: 'private', reason: 'Permission denied (os error 13)' },
    { path: 'link.c', reason: 'Symbolic link skipped' },
    { path: 'a/huge.c', reason: 'File is larger than 5242880 bytes' },
    { path: 'logo.c', reason: 'binary content' },
    { path: 'lost.c', reason: 'read error: No such file or directory (os error 2)' },
    { path: 'mystery.xyz', reason: 'unknown language' },
  ]);
  assert.deepEqual(plain.ignored, [
    { path: 'build/out.c', reason: 'parent build: built-in ignore (build/)' },
    { path: 'node_modules/lib/index.js', reason: 'parent node_modules: built-in ignore (node_modules/)' },
    { path: 'script.min.js', reason: 'built-in ignore (*.min.js)' },
  ]);
  assert.deepEqual(plain.files, { total: 11, included: 2, ignored: 3, skipped: 6 });
  assert.equal(plain.files.total, plain.files.included + plain.files.ignored + plain.files.skipped);
  assert.deepEqual(plain.languages, [{ id: 'c', files: 2, lines: 1 }]);
  assert.equal(plain.selection.commentLines, 2);
  assert.deepEqual(reads(source), ['keep.c', 'logo.c', 'lost.c', 'mystery.xyz', 'only-comments.c']);
});

test('filters take files by listed extension or lower-cased name, after the ignore test', async () => {
  const files = {
    'Makefile': 'all:\n\tcc main.c\n',
    'README.c': 'int readme;\n',
    'UPPER.C': 'int upper;\n',
    'main.go': 'package main\n',
    'tool.h': 'int tool;\n',
  };
  const cases = [
    { filters: ['.C', 'makefile'], taken: ['Makefile', 'UPPER.C'], filtered: ['main.go', 'tool.h'] },
    { filters: ['.h'], taken: ['tool.h'], filtered: ['Makefile', 'UPPER.C', 'main.go'] },
    { filters: [], taken: ['Makefile', 'UPPER.C', 'main.go', 'tool.h'], filtered: [] },
  ];
  for (const { filters, taken, filtered } of cases) {
    const source = memorySource(files);
    const plain = (await runExtraction({ source, overrides: { filters } })).summary.toJSON();
    const name = JSON.stringify(filters);
    assert.deepEqual(reads(source), taken, name);
    assert.deepEqual(plain.skipped, filtered.map((path) => ({ path, reason: 'filtered by extension/name' })), name);
    // README.c matches the filter on .c but is ignored first, and recorded as ignored.
    assert.deepEqual(plain.ignored.map((entry) => entry.path), ['README.c'], name);
  }
});

test('the line limit keeps the head and tail of all files together', async () => {
  const files = {
    'a.c': lines('a', 1000).join('\n'),
    'b.c': lines('b', 1000).join('\n'),
    'c.c': lines('c', 1000).join('\n'),
    'd.c': lines('d', 1000).join('\n'),
  };
  const all = ['a', 'b', 'c', 'd'].flatMap((prefix) => lines(prefix, 1000));
  const cases = [
    { overrides: {}, selected: [...all.slice(0, 1500), ...all.slice(2500)], mode: 'head-tail', truncated: true },
    { overrides: { linesToExtract: 10, selectionMode: 'continuous' }, selected: all.slice(0, 10), mode: 'continuous', truncated: true },
    { overrides: { linesToExtract: Infinity }, selected: all, mode: 'continuous', truncated: false },
    { overrides: { linesToExtract: Infinity, selectionMode: 'head-tail' }, selected: all, mode: 'continuous', truncated: false },
    { overrides: { linesToExtract: 1e12 }, selected: all, mode: 'head-tail', truncated: false },
  ];
  for (const { overrides, selected, mode, truncated } of cases) {
    const result = await runExtraction({ source: memorySource(files), overrides });
    const name = JSON.stringify(overrides);
    assert.deepEqual(result.selection.lines, selected, name);
    assert.deepEqual(
      result.summary.toJSON().selection,
      {
        totalLines: 4000,
        selectedLines: selected.length,
        omittedLines: 4000 - selected.length,
        commentLines: 0,
        blankLines: 0,
        mode,
        truncated,
      },
      name,
    );
    assert.equal(result.model.totalLines, selected.length, name);
    assert.equal(result.model.pageCount, Math.ceil(selected.length / 50), name);
    assert.equal(result.summary.counts().selectedLines, selected.length, name);
  }
});

test('settings file, overrides and additional patterns make the options of the run', async () => {
  const source = memorySource({
    '.quirewise.json': JSON.stringify({ source_root: 'src/', ignore: ['*.gen.c'], lines_per_page: 2, software_name: 'From file' }),
    'other/x.c': 'int outside;\n',
    'src/a.c': 'int a;\n',
    'src/b.gen.c': 'int generated;\n',
    'src/c.c': 'int c;\n',
    'src/d.c': 'int d;\n',
    'src/skip/e.c': 'int e;\n',
  });
  const result = await runExtraction({
    source,
    overrides: { additionalIgnorePatterns: ['skip/'], softwareName: '', headerEnabled: true, softwareVersion: 'V2' },
  });
  assert.deepEqual(result.options.ignorePatterns, ['*.gen.c', 'skip/']);
  assert.equal('additionalIgnorePatterns' in result.options, false);
  assert.equal(result.options.sourceRoot, 'src');
  assert.equal(result.options.softwareName, '');
  assert.deepEqual(result.config, { found: true, path: '.quirewise.json', config: {
    sourceRoot: 'src', ignorePatterns: ['*.gen.c'], linesPerPage: 2, softwareName: 'From file',
  } });
  assert.deepEqual(result.model.pages, [
    { number: 1, lines: ['int a;', 'int c;'] },
    { number: 2, lines: ['int d;'] },
  ]);
  assert.deepEqual(result.summary.toJSON().ignored, [
    { path: 'src/b.gen.c', reason: 'explicit ignore (*.gen.c)' },
    { path: 'src/skip/e.c', reason: 'parent src/skip: explicit ignore (skip/)' },
  ]);
  // The page model's warnings are copied into the summary.
  assert.deepEqual(result.summary.toJSON().warnings, [
    { message: 'Header is enabled but software name or version is empty', path: '' },
  ]);

  const empty = await runExtraction({ source: memorySource({ 'a.c': 'int a;\n' }), overrides: { additionalIgnorePatterns: [] } });
  assert.deepEqual(empty.options.ignorePatterns, []);
});

test('an unreadable .gitignore or source file never stops the run', async () => {
  const source = memorySource({
    '.gitignore': new Error('Permission denied (os error 13)'),
    'a.c': 'int a;\n',
    'b.c': new Error('Path is outside the project root: b.c'),
    'c.c': 'int c;\n',
  });
  const plain = (await runExtraction({ source })).summary.toJSON();
  assert.deepEqual(plain.warnings, [
    { message: 'Could not read .gitignore: Permission denied (os error 13)', path: '.gitignore' },
  ]);
  assert.deepEqual(plain.skipped, [{ path: 'b.c', reason: 'read error: Path is outside the project root: b.c' }]);
  assert.deepEqual(plain.files, { total: 4, included: 2, ignored: 1, skipped: 1 });

  const forced = (await runExtraction({ source: memorySource({ 'a.c': 'int a;\n' }), overrides: { encoding: 'Auto' } })).summary;
  assert.deepEqual(forced.toJSON().skipped, [{ path: 'a.c', reason: 'read error: Unsupported encoding: Auto' }]);
});

test('comment and blank lines are counted whether or not blank lines are dropped', async () => {
  const files = { 'a.c': '/* one\n\n   two */\nint a;\n\n// three\n' };
  const cases = [
    [{}, ['int a;']],
    [{ removeBlankLines: false }, ['', '', '', 'int a;', '', '', '']],
    [{ removeComments: false }, ['/* one', '   two */', 'int a;', '// three']],
  ];
  for (const [overrides, selected] of cases) {
    const result = await runExtraction({ source: memorySource(files), overrides });
    const { commentLines, blankLines } = result.summary.toJSON().selection;
    const name = JSON.stringify(overrides);
    assert.deepEqual(result.selection.lines, selected, name);
    assert.deepEqual(result.summary.toJSON().languages, [{ id: 'c', files: 1, lines: selected.length }], name);
    assert.deepEqual([commentLines, blankLines], overrides.removeComments === false ? [0, 3] : [4, 2], name);
  }
});

test('problems with the listing, the settings or the options stop the run', async () => {
  const files = { '.quirewise.json': '{}', 'a.c': 'int a;\n', 'b.c': 'int b;\n' };
  const cases = [
    { name: 'listing fails', source: () => memorySource(files, { failList: () => true }), message: 'Project root is not a directory: /gone', readsFiles: false },
    { name: 'listing fails in the scan', source: () => memorySource(files, { failList: (calls) => calls.length > 2 }), message: 'Project root is not a directory: /gone', readsFiles: false },
    { name: 'settings unreadable', source: () => memorySource({ ...files, '.quirewise.json': new Error('Permission denied (os error 13)') }), message: 'Permission denied (os error 13)', readsFiles: false },
    { name: 'bad settings file', source: () => memorySource({ ...files, '.quirewise.json': '{"lines_to_extract": 0}' }), error: { name: 'ConfigError', message: 'lines_to_extract must be a positive number' }, readsFiles: false },
    { name: 'fractional line count', overrides: { linesToExtract: 2.5 }, message: 'selection limit must be a positive integer', readsFiles: false },
    { name: 'line count that is no number', overrides: { linesToExtract: 'all' }, message: 'selection limit must be a positive integer', readsFiles: false },
    { name: 'NaN line count', overrides: { linesToExtract: NaN }, message: 'selection limit must be a positive integer', readsFiles: false },
    { name: 'negative infinity', overrides: { linesToExtract: -Infinity }, message: 'selection limit must be a positive integer', readsFiles: false },
    { name: 'unknown mode', overrides: { selectionMode: 'middle' }, message: 'unknown selection mode: middle', readsFiles: false },
    { name: 'fractional page length', overrides: { linesPerPage: 2.5 }, message: 'linesPerPage must be a positive integer', readsFiles: true },
  ];
  for (const { name, source: makeSource, overrides, message, error, readsFiles } of cases) {
    const source = makeSource ? makeSource() : memorySource(files);
    await assert.rejects(runExtraction({ source, overrides }), error ?? { message }, name);
    assert.deepEqual(reads(source).filter((path) => path !== '.quirewise.json'), readsFiles ? ['a.c', 'b.c'] : [], name);
  }
});

test('progress is reported after the scan, after each file and at the end', async () => {
  const events = [];
  const source = memorySource({ 'b.c': 'int b;\n', 'a.c': 'int a;\n', 'README.md': 'x\n', 'big.c': 'x' }, { sizes: { 'big.c': 10 } });
  await runExtraction({ source, overrides: { maxFileSizeBytes: 9 }, onProgress: (event) => events.push(event) });
  assert.deepEqual(events, [
    { phase: 'scan', done: 0, total: 3 },
    { phase: 'extract', done: 1, total: 3, file: 'README.md' },
    { phase: 'extract', done: 2, total: 3, file: 'a.c' },
    { phase: 'extract', done: 3, total: 3, file: 'b.c' },
    { phase: 'done', done: 3, total: 3 },
  ]);

  const none = [];
  const result = await runExtraction({
    source: memorySource({}, { errors: [{ path: '.', message: 'Permission denied (os error 13)', kind: 'readdir' }] }),
    onProgress: (event) => none.push(event),
  });
  assert.deepEqual(none, [{ phase: 'scan', done: 0, total: 0 }, { phase: 'done', done: 0, total: 0 }]);
  assert.deepEqual(result.model.pages, []);
  assert.equal(result.model.pageCount, 0);
  assert.deepEqual(result.summary.toJSON().files, { total: 1, included: 0, ignored: 0, skipped: 1 });

  const failing = memorySource({ 'a.c': 'int a;\n', 'b.c': 'int b;\n' });
  const receiver = (event) => {
    if (event.phase === 'extract') throw new Error('receiver broke');
  };
  await assert.rejects(runExtraction({ source: failing, onProgress: receiver }), { message: 'receiver broke' });
  assert.deepEqual(reads(failing), ['a.c']);
});

test('cancellation takes effect only at its checkpoints', async () => {
  const files = { '.gitignore': '*.tmp\n', 'a.c': 'int a;\n', 'b.c': 'int b;\n', 'c.c': 'int c;\n' };
  const cases = [
    { name: 'already set', abortOn: () => true, calls: [] },
    { name: 'while the settings load', abortOn: (call) => call === 'list', calls: ['list', 'list'] },
    { name: 'while the ignore rules are built', abortOn: (call) => call === 'read .gitignore', calls: ['list', 'list', 'read .gitignore'], events: ['scan'] },
    { name: 'while a file is read', abortOn: (call) => call === 'read b.c', calls: ['list', 'list', 'read .gitignore', 'read a.c', 'read b.c'], events: ['scan', '.gitignore', 'a.c', 'b.c'] },
    { name: 'in the progress receiver', abortOnEvent: (event) => event.file === 'a.c', calls: ['list', 'list', 'read .gitignore', 'read a.c'], events: ['scan', '.gitignore', 'a.c'] },
    {
      name: 'after the last file',
      abortOnEvent: (event) => event.file === 'c.c',
      calls: ['list', 'list', 'read .gitignore', 'read a.c', 'read b.c', 'read c.c'],
      events: ['scan', '.gitignore', 'a.c', 'b.c', 'c.c'],
    },
  ];
  for (const { name, abortOn, abortOnEvent, calls, events = [] } of cases) {
    const signal = { aborted: false };
    if (abortOn?.('before any call')) signal.aborted = true;
    const seen = [];
    const source = memorySource(files, {
      onCall: (call) => {
        if (abortOn?.(call)) signal.aborted = true;
      },
    });
    const onProgress = (event) => {
      seen.push(event.file ?? event.phase);
      if (abortOnEvent?.(event)) signal.aborted = true;
    };
    await assert.rejects(runExtraction({ source, signal, onProgress }), { name: 'AbortError', message: 'Extraction cancelled' }, name);
    assert.deepEqual(source.calls, calls, name);
    assert.deepEqual(seen, events, name);
  }

  const untouched = await runExtraction({ source: memorySource(files), signal: { aborted: false } });
  assert.equal(untouched.selection.totalLines, 3);
});
