// Files whose names are not UTF-8 are listed under a path with U+FFFD in it, which
// several files may share (x\xff.c, x\xfe.c and a name that holds U+FFFD itself). Each
// record still names its own file: through the page's project source, the scan, the
// ignore test and the reads ahead, every one of them is read once, for its own lines.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { runExtraction } from '../../../web/engine/pipeline.js';
import { createProjectSource } from '../../../web/ui/bridge.js';
import { installFakeHost, removeFakeHost } from '../ui/fake-host.js';

afterEach(removeFakeHost);

const shown = 'x\uFFFD.c';
// As the host lists them: equal paths in the walk's order, the raw path (base64 of the
// stored bytes) only where the bytes are not UTF-8.
const records = [
  { path: 'a.c', name: 'a.c', extension: '.c', size: 7, content: 'int a;\n' },
  { path: 'gbk-\uFFFD\uFFFD\uFFFD\uFFFD.c', name: 'gbk-\uFFFD\uFFFD\uFFFD\uFFFD.c', extension: '.c', size: 9, rawPath: 'Z2JrLdbQzsQuYw==', content: 'int gbk;\n' },
  { path: shown, name: shown, extension: '.c', size: 11, content: 'int fffd;\n' },
  { path: shown, name: shown, extension: '.c', size: 9, rawPath: 'eP4uYw==', content: 'int fe;\n' },
  { path: shown, name: shown, extension: '.c', size: 9, rawPath: 'eP8uYw==', content: 'int ff;\n' },
];

function installProject(root) {
  const byName = new Map(records.map((record) => [record.rawPath ?? record.path, record.content]));
  return installFakeHost({
    list_project_files: () => ({
      files: records.map(({ content, ...record }) => record),
      errors: [],
    }),
    read_project_file: (args) => {
      const content = byName.get(args.rawPath ?? args.path);
      if (args.root !== root || content === undefined) throw new Error('No such file or directory (os error 2)');
      return Array.from(new TextEncoder().encode(content));
    },
  });
}

test('readFile sends a record\'s raw path with it, and only where it has one', async () => {
  const host = installProject('/p');
  const source = createProjectSource('/p');
  const read = [];
  for (const record of records) read.push(new TextDecoder().decode(await source.readFile(record)));
  assert.deepEqual(read, records.map((record) => record.content));
  assert.deepEqual(
    host.calls.map((call) => call.args),
    records.map(({ path, rawPath }) => (rawPath ? { root: '/p', path, rawPath } : { root: '/p', path })),
  );
});

test('every record is extracted once, with its own lines, however many reads run ahead', async () => {
  for (const maxFiles of [1, 64]) {
    installProject('/p');
    const result = await runExtraction({ source: createProjectSource('/p'), readAhead: { maxFiles } });
    assert.deepEqual(result.selection.lines, ['int a;', 'int gbk;', 'int fffd;', 'int fe;', 'int ff;'], `${maxFiles}`);
    assert.deepEqual(result.summary.toJSON().files, { total: 5, included: 5, ignored: 0, skipped: 0 });
  }
});
