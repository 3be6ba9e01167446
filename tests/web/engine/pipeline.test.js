import { test } from 'node:test';
import assert from 'node:assert/strict';
import { runExtraction } from '../../../web/engine/pipeline.js';
import { defaultReadAhead } from '../../../web/engine/read-ahead.js';

const encoder = new TextEncoder();

/**
 * An in-memory ProjectSource. `files` maps a path to its content: a text, bytes, or an
 * Error that reading the file fails with. `calls` records every call in order. With
 * `held`, a read settles only when the test releases it from `pending`. With
 * `asciiAsText`, a file of bytes all below 0x80 is read as the text of those bytes, as
 * the window's source reads it. With `batched`, the source reads many files in one call
 * too (`readFiles`), recorded as "batch" and the number of files before their reads, and
 * the paths of each such call in `batches`.
 */
function memorySource(files, { errors = [], failList, sizes = {}, onCall, held = false, asciiAsText = false, batched = false } = {}) {
  const calls = [];
  const batches = [];
  const pending = [];
  const contents = new Map(Object.entries(files));
  const listed = [...contents.keys()].map((path) => {
    const name = path.slice(path.lastIndexOf('/') + 1);
    const dot = name.lastIndexOf('.');
    const content = contents.get(path);
    const size = sizes[path] ?? (typeof content === 'string' ? encoder.encode(content).length : content.length ?? 0);
    return { path, name, extension: dot > 0 ? name.slice(dot).toLowerCase() : '', size };
  });
  const contentOf = (path) => {
    const content = contents.get(path);
    if (content instanceof Error) throw content;
    const bytes = typeof content === 'string' ? encoder.encode(content) : content;
    return asciiAsText && bytes instanceof Uint8Array && bytes.every((byte) => byte < 0x80) ? String.fromCharCode(...bytes) : bytes;
  };
  return {
    calls,
    batches,
    pending,
    async listFiles() {
      calls.push('list');
      onCall?.('list', calls);
      if (failList?.(calls)) throw new Error('Project root is not a directory: /gone');
      // Listed in reverse so that the run's own ordering is what puts files in path order.
      return { files: listed.map((file) => ({ ...file })).reverse(), errors: errors.map((e) => ({ ...e })) };
    },
    async readFile(file) {
      calls.push(`read ${file.path}`);
      onCall?.(`read ${file.path}`, calls, this);
      if (!held || file.path === '.gitignore') return contentOf(file.path);
      return new Promise((resolve, reject) => {
        pending.push({
          path: file.path,
          release() {
            try {
              resolve(contentOf(file.path));
            } catch (failure) {
              reject(failure);
            }
          },
        });
      });
    },
    async readMetadata(file) {
      return { ...file };
    },
    ...(batched && {
      readFiles(many) {
        calls.push(`batch ${many.length}`);
        batches.push(many.map((file) => file.path));
        return many.map((file) => this.readFile(file));
      },
    }),
  };
}

/**
 * Lets a run over a held source go on, releasing one pending read per turn of the event
 * loop: the one that `pick` chooses among those pending, after `beforeRelease` saw it.
 */
async function drive(running, source, { pick = () => 0, beforeRelease } = {}) {
  let finished = false;
  const outcome = running.then(
    (value) => ({ value }),
    (failure) => ({ failure }),
  );
  outcome.then(() => {
    finished = true;
  });
  while (!finished) {
    await new Promise((resolve) => setImmediate(resolve));
    if (finished || source.pending.length === 0) continue;
    const [read] = source.pending.splice(pick(source.pending), 1);
    beforeRelease?.(read.path);
    read.release();
  }
  const { value, failure } = await outcome;
  if (failure) throw failure;
  return value;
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
  assert.equal(source.calls.filter((call) => call === 'list').length, 1);
  assert.deepEqual(result.config, { found: false, path: null, config: {} });
  assert.equal(result.options.linesToExtract, 3000);
});

test('every file ends as exactly one of included, ignored or skipped', async () => {
  const source = memorySource(
    {
      'a/huge.c': 'int huge;\n',
      'build/out.c': 'int generated;\n',
      // a file of the root whose name holds a backslash, not a file in a folder dist
      'dist\\x.c': 'int dist;\n',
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
  assert.deepEqual(plain.files, { total: 12, included: 3, ignored: 3, skipped: 6 });
  assert.equal(plain.files.total, plain.files.included + plain.files.ignored + plain.files.skipped);
  assert.deepEqual(plain.languages, [{ id: 'c', files: 3, lines: 2 }]);
  assert.equal(plain.selection.commentLines, 2);
  assert.deepEqual(reads(source), ['dist\\x.c', 'keep.c', 'logo.c', 'lost.c', 'mystery.xyz', 'only-comments.c']);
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

test('one listing serves the settings file and the scan, and the settings file is read first', async () => {
  const files = {
    '.gitignore': '*.tmp\n',
    '.quirewise.json': '{"ignore": ["z.c"]}',
    'src/a.c': 'int a;\n',
    'src/b.tmp': 'int b;\n',
    'z.c': 'int z;\n',
  };
  const source = memorySource(files);
  const result = await runExtraction({ source });
  assert.deepEqual(source.calls, ['list', 'read .quirewise.json', 'read .gitignore', 'read src/a.c']);
  assert.deepEqual(result.config, { found: true, path: '.quirewise.json', config: { ignorePatterns: ['z.c'] } });
  assert.deepEqual(result.summary.toJSON().files, { total: 5, included: 1, ignored: 4, skipped: 0 });

  // The settings file's size is the one listing's: too large, and nothing is read at all.
  const large = memorySource(files, { sizes: { '.quirewise.json': 5242881 } });
  await assert.rejects(runExtraction({ source: large }), {
    name: 'ConfigError',
    message: 'Settings file .quirewise.json is 5242881 bytes, larger than 5242880 bytes',
  });
  assert.deepEqual(large.calls, ['list']);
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

test('a read that gives anything but bytes is a read error that names the file', async () => {
  const notBytes = {
    'a.c': null,
    'b.c': undefined,
    'c.c': new Uint16Array([0x69, 0x6e, 0x74, 0x3b]),
    'd.c': new Uint8Array(encoder.encode('int d;\n')).buffer,
    'e.c': [0x69, 0x6e, 0x74, 0x3b],
    // What a byte array becomes when it is sent as JSON.
    'f.c': { 0: 0x69, 1: 0x6e, 2: 0x74, 3: 0x3b, length: 4 },
  };
  const sizes = Object.fromEntries(Object.keys(notBytes).map((path) => [path, 4]));
  const source = memorySource({ ...notBytes, 'g.c': 'int g;\n' }, { sizes });
  const plain = (await runExtraction({ source })).summary.toJSON();
  assert.deepEqual(plain.skipped, Object.keys(notBytes).map((path) => ({
    path, reason: `read error: the source gave no bytes for ${path}`,
  })));
  assert.deepEqual(plain.languages, [{ id: 'c', files: 1, lines: 1 }]);
});

test('files read as the text of their bytes give the run that their bytes give', async () => {
  const files = {
    '.gitignore': '*.tmp\n',
    '.quirewise.json': '{"ignore": ["skip.c"]}',
    'a.c': '/* head */\nint a; // tail\n',
    'b.c': 'int b;\u0000\n',
    'c.c': '\u001b\u001b\u001b\u001bx\n',
    'd.c': '中文 int d;\n',
    'e.c': new Uint8Array([0xff, 0xfe, 0x69, 0, 0x3b, 0]),
    'f.c': new Uint8Array([0xd6, 0xd0, 0x3b]),
    'g.tmp': 'ignored\n',
    'skip.c': 'int skip;\n',
  };
  for (const encoding of ['auto', 'utf-16', 'gbk']) {
    const run = async (asciiAsText) => {
      const source = memorySource(files, { asciiAsText });
      const result = await runExtraction({ source, overrides: { encoding } });
      return { summary: result.summary.toJSON(), selection: result.selection, config: result.config, calls: source.calls };
    };
    assert.deepEqual(await run(true), await run(false), encoding);
  }
  const result = await runExtraction({ source: memorySource(files, { asciiAsText: true }) });
  assert.deepEqual(result.selection.lines, ['int a;', '中文 int d;', 'i;', '中;']);
  assert.deepEqual(result.summary.toJSON().skipped, [
    { path: 'b.c', reason: 'binary content' },
    { path: 'c.c', reason: 'binary content' },
  ]);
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

test('an ignore pattern that cannot be matched safely stops the run before any source is read', async () => {
  const stalling = '**/a/'.repeat(12) + 'z';
  const deep = 'deep/' + 'a/'.repeat(30) + 'y.c';
  const cases = [
    [{ '.gitignore': stalling + '\n', 'a.c': 'int a;\n', [deep]: 'int y;\n' }, {}, /^\.gitignore, line 1: ignore pattern "\*\*\/a\/.*" has 12 "\*\*" wildcards/],
    [{ '.quirewise.json': JSON.stringify({ ignore: ['a'.repeat(4_000_000)] }), 'a.c': 'int a;\n' }, {}, /^ignore, line 1: ignore pattern "a{60}…" is 4000000 characters long, longer than 4096$/],
    [{ 'a.c': 'int a;\n', [deep]: 'int y;\n' }, { additionalIgnorePatterns: ['*.o', stalling] }, /^ignore, line 2: /],
  ];
  for (const [files, overrides, message] of cases) {
    const source = memorySource(files);
    await assert.rejects(runExtraction({ source, overrides }), { name: 'IgnorePatternError', message });
    assert.deepEqual(reads(source).filter((path) => path.endsWith('.c')), []);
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

  // A failing receiver stops the run at once, whatever reads are under way.
  for (const readAhead of [{ maxFiles: 1 }, {}]) {
    const seen = [];
    const receiver = (event) => {
      seen.push(event.file ?? event.phase);
      if (event.phase === 'extract') throw new Error('receiver broke');
    };
    const failing = memorySource({ 'a.c': 'int a;\n', 'b.c': 'int b;\n', 'c.c': 'int c;\n' });
    await assert.rejects(runExtraction({ source: failing, onProgress: receiver, readAhead }), { message: 'receiver broke' });
    assert.deepEqual(seen, ['scan', 'a.c'], JSON.stringify(readAhead));
  }
});

test('cancellation takes effect only at its checkpoints, with or without reads ahead', async () => {
  const files = { '.gitignore': '*.tmp\n', 'a.c': 'int a;\n', 'b.c': 'int b;\n', 'c.c': 'int c;\n', 'd.c': new Error('Input/output error (os error 5)') };
  const readsAll = ['read a.c', 'read b.c', 'read c.c', 'read d.c'];
  // `calls` are those of strictly sequential reading; a read-ahead may issue more reads
  // of later files, whose results are then discarded.
  const cases = [
    { name: 'already set', abortOn: () => true, calls: [] },
    { name: 'while the settings load', abortOn: (call) => call === 'list', calls: ['list'] },
    { name: 'while the ignore rules are built', abortOn: (call) => call === 'read .gitignore', calls: ['list', 'read .gitignore'], events: ['scan'] },
    { name: 'while a file is read', abortOnRelease: 'b.c', calls: ['list', 'read .gitignore', 'read a.c', 'read b.c'], events: ['scan', '.gitignore', 'a.c', 'b.c'] },
    { name: 'in the progress receiver', abortOnEvent: (event) => event.file === 'a.c', calls: ['list', 'read .gitignore', 'read a.c'], events: ['scan', '.gitignore', 'a.c'] },
    {
      name: 'after the last file',
      abortOnEvent: (event) => event.file === 'd.c',
      calls: ['list', 'read .gitignore', ...readsAll],
      events: ['scan', '.gitignore', 'a.c', 'b.c', 'c.c', 'd.c'],
    },
  ];
  const unhandled = [];
  const onUnhandled = (reason) => unhandled.push(reason);
  process.on('unhandledRejection', onUnhandled);
  try {
    for (const readAhead of [{ maxFiles: 1 }, {}]) {
      for (const { name, abortOn, abortOnRelease, abortOnEvent, calls, events = [] } of cases) {
        const label = `${name}, ${JSON.stringify(readAhead)}`;
        const signal = { aborted: false };
        if (abortOn?.('before any call')) signal.aborted = true;
        const seen = [];
        const source = memorySource(files, {
          held: true,
          onCall: (call) => {
            if (abortOn?.(call)) signal.aborted = true;
          },
        });
        const onProgress = (event) => {
          seen.push(event.file ?? event.phase);
          if (abortOnEvent?.(event)) signal.aborted = true;
        };
        const running = runExtraction({ source, signal, onProgress, readAhead });
        const beforeRelease = (path) => {
          if (path === abortOnRelease) signal.aborted = true;
        };
        await assert.rejects(drive(running, source, { beforeRelease }), { name: 'AbortError', message: 'Extraction cancelled' }, label);
        assert.deepEqual(seen, events, label);
        if (readAhead.maxFiles === 1) {
          assert.deepEqual(source.calls, calls, label);
        } else {
          const ahead = source.calls.slice(calls.length);
          assert.deepEqual(source.calls.slice(0, calls.length), calls, label);
          assert.deepEqual(ahead, readsAll.filter((call) => !calls.includes(call)).slice(0, ahead.length), label);
        }
        // Reads still under way when the run stopped settle unread, failures included.
        for (const read of source.pending.splice(0)) read.release();
        await new Promise((resolve) => setImmediate(resolve));
      }
    }
  } finally {
    process.off('unhandledRejection', onUnhandled);
  }
  assert.deepEqual(unhandled, []);

  const untouched = await runExtraction({ source: memorySource(files), signal: { aborted: false } });
  assert.equal(untouched.selection.totalLines, 3);
});

// A project with every kind of file outcome: included, ignored, filtered, failing reads
// and refused content, of listed sizes that let the byte bound bite.
const mixedProject = {
  files: {
    'a.c': 'int a;\n',
    'b.c': new Error('Permission denied (os error 13)'),
    'c.py': '# note\nc = 1\n',
    'd.c': '/* only */\n',
    'docs/README.md': '# ignored\n',
    'e.c': lines('e', 30).join('\n'),
    'f.c': new Uint8Array([0x7f, 0x45, 0x4c, 0x46, 0, 0, 1, 2]),
    'g.txt': 'filtered\n',
    'h.c': new Error('Input/output error (os error 5)'),
    'i.c': lines('i', 3).join('\n'),
    'j.py': 'j = 1  # trailing\n',
    'k.txt': 'filtered too\n',
    'l.c': 'int l;\n',
  },
  sizes: { 'a.c': 100, 'b.c': 100, 'c.py': 300, 'd.c': 100, 'e.c': 250, 'f.c': 100, 'h.c': 100, 'i.c': 100, 'j.py': 100, 'l.c': 100 },
  overrides: { filters: ['.c', '.py'], linesToExtract: 20 },
  neverRead: ['docs/README.md', 'g.txt', 'k.txt'],
};

test('reads run ahead within their bounds and are used in scan order, however they settle', async () => {
  const { files, sizes, overrides, neverRead } = mixedProject;
  const outcomeOf = async (readAhead, { onEvent, ...sourceOptions } = {}, driving = null) => {
    const events = [];
    const source = memorySource(files, { sizes, ...sourceOptions });
    const onProgress = (event) => {
      events.push(event);
      onEvent?.(event);
    };
    const running = runExtraction({ source, overrides, readAhead, onProgress });
    const result = await (driving ? driving(running, source) : running);
    return { source, events, result };
  };
  const sequential = await outcomeOf({ maxFiles: 1 });
  assert.deepEqual(sequential.result.summary.toJSON().files, { total: 13, included: 7, ignored: 1, skipped: 5 });

  const newestFirst = (pending) => pending.length - 1;
  const oldestFirst = () => 0;
  const alternate = (pending) => (pending.length % 2 === 0 ? pending.length - 1 : 0);
  const cases = [
    { readAhead: { maxFiles: 3, maxBytes: 1e9 }, pick: newestFirst, peakFiles: 3 },
    { readAhead: { maxFiles: 3, maxBytes: 1e9 }, pick: oldestFirst, peakFiles: 3 },
    { readAhead: { maxFiles: 4, maxBytes: 350 }, pick: alternate, peakFiles: 3 },
    { readAhead: { maxFiles: 4, maxBytes: 50 }, pick: newestFirst, peakFiles: 1 },
    { readAhead: {}, pick: newestFirst, peakFiles: 10 },
    // Batched: the largest call, and the calls with reads in flight at once.
    { readAhead: { maxFiles: 3, maxBytes: 1e9 }, pick: newestFirst, peakFiles: 3, batched: { largest: 3, atOnce: 2 } },
    { readAhead: { maxFiles: 4, maxBytes: 350 }, pick: alternate, peakFiles: 3, batched: { largest: 3, atOnce: 2 } },
    { readAhead: { maxFiles: 4, maxBytes: 50 }, pick: oldestFirst, peakFiles: 1, batched: { largest: 1, atOnce: 1 } },
    { readAhead: {}, pick: oldestFirst, peakFiles: 10, batched: { largest: 10, atOnce: 1 } },
    // Calls smaller than the bounds: several are under way at once.
    { readAhead: { maxFiles: 6, maxBytes: 1e9, callFiles: 2 }, pick: newestFirst, peakFiles: 6, batched: { largest: 2, atOnce: 3 } },
    { readAhead: { maxFiles: 10, maxBytes: 500, callBytes: 200 }, pick: alternate, peakFiles: 5, batched: { largest: 2, atOnce: 3 } },
    { readAhead: { maxFiles: 10, maxBytes: 1e9, callFiles: 3, callBytes: 250 }, pick: oldestFirst, peakFiles: 10, batched: { largest: 2, atOnce: 7 } },
  ];
  for (const { readAhead, pick, peakFiles, batched = null } of cases) {
    const label = `${JSON.stringify(readAhead)} ${pick.name}${batched ? ' batched' : ''}`;
    const maxFiles = readAhead.maxFiles ?? defaultReadAhead.maxFiles;
    const maxBytes = readAhead.maxBytes ?? defaultReadAhead.maxBytes;
    const callFiles = readAhead.callFiles ?? defaultReadAhead.callFiles;
    const callBytes = readAhead.callBytes ?? defaultReadAhead.callBytes;
    // A read is in flight from its call until its file's progress event.
    const inFlight = new Map();
    let peak = 0;
    // Calls with a read still in flight, at most at once.
    let peakCalls = 0;
    const onCall = (call, calls, from) => {
      if (!call.startsWith('read ')) return;
      const path = call.slice(5);
      inFlight.set(path, sizes[path]);
      peak = Math.max(peak, inFlight.size);
      const openCalls = from.batches.filter((paths) => paths.some((each) => inFlight.has(each))).length;
      peakCalls = Math.max(peakCalls, openCalls);
      const bytes = [...inFlight.values()].reduce((sum, size) => sum + size, 0);
      assert.ok(inFlight.size <= maxFiles, `${label}: ${inFlight.size} reads in flight`);
      assert.ok(inFlight.size === 1 || bytes <= maxBytes, `${label}: ${bytes} bytes in flight`);
    };
    const onEvent = (event) => inFlight.delete(event.file);
    const driven = await outcomeOf(readAhead, { held: true, batched: batched !== null, onCall, onEvent }, (running, source) => drive(running, source, { pick }));
    if (batched) {
      // Every read of the run goes in a batch, each within the bounds by count.
      const batches = driven.source.calls.filter((call) => call.startsWith('batch ')).map((call) => Number(call.slice(6)));
      assert.equal(batches.reduce((sum, count) => sum + count, 0), reads(driven.source).length, label);
      assert.ok(batches.every((count) => count >= 1 && count <= Math.min(maxFiles, callFiles)), `${label}: batches ${batches}`);
      for (const paths of driven.source.batches) {
        const bytes = paths.reduce((sum, path) => sum + sizes[path], 0);
        assert.ok(paths.length === 1 || bytes <= callBytes, `${label}: a call of ${bytes} bytes (${paths})`);
      }
      assert.equal(Math.max(...batches), batched.largest, label);
      assert.equal(peakCalls, batched.atOnce, label);
    }

    assert.equal(peak, peakFiles, label);
    assert.deepEqual(driven.events, sequential.events, label);
    assert.deepEqual(driven.result.summary.toJSON(), sequential.result.summary.toJSON(), label);
    assert.deepEqual(driven.result.selection, sequential.result.selection, label);
    assert.deepEqual(driven.result.model, sequential.result.model, label);
    assert.deepEqual(reads(driven.source), reads(sequential.source), label);
    for (const path of neverRead) assert.ok(!reads(driven.source).includes(path), `${label}: ${path} was read`);
  }
});

// A source whose files may have grown since they were listed, at `sizes`: a call carries
// files in order while they fit in its byte budget, and answers the others as not
// carried, as the host does. `log` records each call with its options and each file's
// progress event.
function growingSource(contents, sizes, log, failure = null) {
  const listed = Object.keys(contents).map((path) => ({ path, name: path, extension: '.c', size: sizes[path] }));
  const read = (path) => {
    if (failure?.path === path) throw failure.error;
    return contents[path];
  };
  return {
    listFiles: async () => ({ files: listed.map((file) => ({ ...file })), errors: [] }),
    readFile: async (file, options) => {
      log.push(['alone', file.path, options]);
      return read(file.path);
    },
    readFiles: (files, options) => {
      log.push(['call', files.map((file) => file.path), options]);
      let left = options.byteBudget;
      return files.map(async (file) => {
        const text = read(file.path);
        if (text.length > left) return { notCarried: true };
        left -= text.length;
        return text;
      });
    },
    readMetadata: async (file) => ({ ...file }),
  };
}

test('a file that grew past its call is read again alone in its turn, within the run\'s bound', async () => {
  const contents = { 'a.c': 'int a;\n', 'b.c': 'int b; /* it grew */\n', 'c.c': 'int c;\n' };
  const sizes = { 'a.c': 7, 'b.c': 7, 'c.c': 7 };
  const log = [];
  const onProgress = (event) => {
    if (event.phase === 'extract') log.push(['done', event.file]);
  };
  const overrides = { maxFileSizeBytes: 1000 };
  const result = await runExtraction({ source: growingSource(contents, sizes, log), overrides, onProgress });
  assert.deepEqual(log, [
    ['call', ['a.c', 'b.c', 'c.c'], { maxFileSize: 1000, byteBudget: 21 }],
    ['done', 'a.c'],
    ['alone', 'b.c', { maxFileSize: 1000 }],
    ['done', 'b.c'],
    ['done', 'c.c'],
  ]);
  // As if every file had been read alone in the first place.
  const alone = await runExtraction({ source: memorySource(contents), overrides });
  assert.deepEqual(result.selection, alone.selection);
  assert.deepEqual(result.summary.toJSON().files, { total: 3, included: 3, ignored: 0, skipped: 0 });
});

test('a replaced project folder stops the run with the host\'s words, whichever read meets it', async () => {
  const replaced = Object.assign(new Error('The project folder was moved or replaced during the run: /p'), { stopsRun: true });
  const contents = { '.gitignore': 'x.c\n', 'a.c': 'int a;\n', 'b.c': 'int b;\n' };
  const sizes = { '.gitignore': 4, 'a.c': 7, 'b.c': 7 };
  for (const path of ['.gitignore', 'b.c']) {
    const source = growingSource(contents, sizes, [], { path, error: replaced });
    await assert.rejects(runExtraction({ source }), replaced, path);
    const { readFiles, ...unbatched } = source;
    await assert.rejects(runExtraction({ source: unbatched }), replaced, `${path} unbatched`);
  }
  // Any other failure stays the file's own reason.
  const locked = { path: 'b.c', error: new Error('Permission denied (os error 13)') };
  const summary = (await runExtraction({ source: growingSource(contents, sizes, [], locked) })).summary.toJSON();
  assert.deepEqual(summary.skipped, [{ path: 'b.c', reason: 'read error: Permission denied (os error 13)' }]);
});
