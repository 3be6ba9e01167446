import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, rm, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { runExtraction } from '../../../web/engine/pipeline.js';
import { createFsProjectSource } from '../../support/fs-project-source.js';

// A small project as a user would point the window at it.
const tree = {
  '.quirewise.json': '{ "lines_per_page": 4, "ignore": ["*.tmp"] }',
  '.gitignore': 'generated/\n',
  'README.md': '# Demo\n',
  'src/main.c': '#include "util.h"\n\n/* entry point */\nint main(void) {\n  return util(); // done\n}\n',
  'src/util.h': '\ufeffint util(void);\n',
  'src/generated/table.c': 'int table[] = {1, 2, 3};\n',
  'src/scratch.tmp': 'int scratch;\n',
  'src/legacy.c': Buffer.from([
    ...Buffer.from('char *s = "'),
    0xd6, 0xd0, 0xce, 0xc4, // "中文" in GB18030
    ...Buffer.from('"; /* note */\n'),
  ]),
  'src/blob.dat': Buffer.from([0x00, 0x01, 0x02, 0x03, 0x41]),
  'scripts/build.py': '# build script\nprint("hello")  # greet\n',
  'node_modules/dep/index.js': 'module.exports = 1;\n',
};

let root;
before(async () => {
  root = await mkdtemp(join(tmpdir(), 'qw-pipeline-'));
  for (const [path, content] of Object.entries(tree)) {
    await mkdir(dirname(join(root, path)), { recursive: true });
    await writeFile(join(root, path), content);
  }
  await symlink(join(root, 'src/main.c'), join(root, 'src/alias.c'));
});
after(() => rm(root, { recursive: true, force: true }));

test('a project on disk is extracted through a file-system source', async () => {
  const events = [];
  const result = await runExtraction({
    source: createFsProjectSource(root),
    overrides: { headerEnabled: true, softwareName: '演示系统', softwareVersion: 'V1.0' },
    onProgress: (event) => events.push(event.phase),
  });

  assert.deepEqual(result.selection.lines, [
    'print("hello")',
    'char *s = "中文";',
    '#include "util.h"',
    'int main(void) {',
    '  return util();',
    '}',
    'int util(void);',
  ]);
  assert.deepEqual(result.model.pages.map((page) => page.lines.length), [4, 3]);
  assert.deepEqual(result.model.header, { enabled: true, softwareName: '演示系统', softwareVersion: 'V1.0', pageNumberEnabled: false });

  const plain = result.summary.toJSON();
  assert.deepEqual(plain.files, { total: 12, included: 4, ignored: 6, skipped: 2 });
  assert.deepEqual(plain.languages, [
    { id: 'c', files: 3, lines: 6 },
    { id: 'python', files: 1, lines: 1 },
  ]);
  assert.deepEqual(plain.skipped, [
    { path: 'src/alias.c', reason: 'Symbolic link skipped' },
    { path: 'src/blob.dat', reason: 'binary content' },
  ]);
  assert.deepEqual(plain.ignored, [
    { path: '.gitignore', reason: 'built-in ignore (.gitignore)' },
    { path: '.quirewise.json', reason: 'built-in ignore (.quirewise.json)' },
    { path: 'README.md', reason: 'built-in ignore (README*)' },
    { path: 'node_modules/dep/index.js', reason: 'parent node_modules: built-in ignore (node_modules/)' },
    { path: 'src/generated/table.c', reason: 'parent src/generated: .gitignore: generated/' },
    { path: 'src/scratch.tmp', reason: 'explicit ignore (*.tmp)' },
  ]);
  assert.equal(result.config.found, true);
  assert.equal(events.filter((phase) => phase === 'extract').length, 11);
  assert.deepEqual([events[0], events.at(-1)], ['scan', 'done']);
});

test('reading ahead changes nothing of a run on disk', async () => {
  const runWith = async (readAhead) => {
    const events = [];
    const result = await runExtraction({
      source: createFsProjectSource(root),
      onProgress: (event) => events.push(event),
      readAhead,
    });
    return { events, summary: result.summary.toJSON(), selection: result.selection, model: result.model };
  };
  const sequential = await runWith({ maxFiles: 1 });
  assert.deepEqual(await runWith(undefined), sequential);
  assert.deepEqual(await runWith({ maxFiles: 3, maxBytes: 64 }), sequential);
});
