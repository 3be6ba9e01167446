import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LineSelector, createSummary } from '../../../web/engine/selection.js';

const numbered = (count) => Array.from({ length: count }, (_, i) => `line ${i + 1}`);
const range = (from, to) => numbered(to).slice(from - 1);

function select(options, count) {
  const selector = new LineSelector(options);
  for (const line of numbered(count)) selector.push(line);
  return selector.finish();
}

test('selection keeps the head and tail of the stream', () => {
  const cases = [
    { name: 'short stream', options: undefined, count: 10, lines: range(1, 10), truncated: false },
    { name: 'exactly the limit', options: {}, count: 3000, lines: range(1, 3000), truncated: false },
    {
      name: 'one past the limit drops the middle line',
      options: {},
      count: 3001,
      lines: [...range(1, 1500), ...range(1502, 3001)],
      truncated: true,
    },
    {
      name: 'odd limit gives the extra line to the tail',
      options: { limit: 5 },
      count: 9,
      lines: ['line 1', 'line 2', 'line 7', 'line 8', 'line 9'],
      truncated: true,
    },
    { name: 'limit 1 keeps only the last line', options: { limit: 1 }, count: 5, lines: ['line 5'], truncated: true },
    {
      name: 'continuous keeps the first lines',
      options: { limit: 3000, mode: 'continuous' },
      count: 5000,
      lines: range(1, 3000),
      truncated: true,
    },
    { name: 'empty stream', options: {}, count: 0, lines: [], truncated: false },
    {
      name: 'no head keeps the last lines',
      options: { limit: 4, headLines: 0, tailLines: 4 },
      count: 10,
      lines: range(7, 10),
      truncated: true,
    },
    {
      name: 'no tail acts as continuous',
      options: { limit: 4, headLines: 4, tailLines: 0 },
      count: 10,
      lines: range(1, 4),
      truncated: true,
    },
    {
      name: 'ring wraps several times',
      options: { limit: 6, headLines: 2, tailLines: 4 },
      count: 23,
      lines: ['line 1', 'line 2', ...range(20, 23)],
      truncated: true,
    },
    {
      name: 'null options take their defaults',
      options: { limit: null, mode: null, headLines: null, tailLines: null },
      count: 3001,
      lines: [...range(1, 1500), ...range(1502, 3001)],
      truncated: true,
    },
  ];
  for (const { name, options, count, lines, truncated } of cases) {
    const result = select(options, count);
    assert.deepEqual(result.lines, lines, name);
    assert.equal(result.totalLines, count, name);
    assert.equal(result.selectedLines, lines.length, name);
    assert.equal(result.omittedLines, count - lines.length, name);
    assert.equal(result.truncated, truncated, name);
    assert.equal(result.mode, options?.mode ?? 'head-tail', name);
  }
});

test('the selector splits the limit and refuses bad options', () => {
  const splits = [
    [{}, 1500, 1500],
    [{ limit: 3001 }, 1500, 1501],
    [{ limit: 1 }, 0, 1],
    [{ limit: 10, headLines: 3 }, 3, 7],
    [{ limit: 10, tailLines: 5 }, 5, 5],
  ];
  for (const [options, head, tail] of splits) {
    const selector = new LineSelector(options);
    assert.deepEqual([selector.headLimit, selector.tailLimit], [head, tail], JSON.stringify(options));
  }

  const limitError = /^Error: selection limit must be a positive integer$/;
  const splitError = /^Error: headLines \+ tailLines must equal the selection limit$/;
  const refusals = [
    [{ limit: 2.5 }, limitError],
    [{ limit: 0 }, limitError],
    [{ limit: -3 }, limitError],
    [{ limit: Infinity }, limitError],
    [{ limit: NaN }, limitError],
    [{ limit: '3000' }, limitError],
    [{ mode: 'middle' }, /^Error: unknown selection mode: middle$/],
    [{ limit: 3, headLines: 1, tailLines: 1 }, splitError],
    [{ limit: 3, headLines: -1, tailLines: 4 }, splitError],
    [{ limit: 3, headLines: 1.5, tailLines: 1.5 }, splitError],
    [{ limit: 3, mode: 'continuous', headLines: 3, tailLines: 3 }, splitError],
    // The limit is checked before the mode, the mode before the split.
    [{ limit: 0, mode: 'middle' }, limitError],
    [{ mode: 'middle', headLines: 1, tailLines: 1 }, /unknown selection mode/],
  ];
  for (const [options, expected] of refusals) {
    assert.throws(() => new LineSelector(options), (error) => expected.test(String(error)), JSON.stringify(options));
  }
});

test('a huge limit allocates nothing up front and still selects', () => {
  const selector = new LineSelector({ limit: 1e12 });
  assert.equal(selector.tail.length, 0);
  selector.push('a').push('b').push('c');
  assert.deepEqual(selector.tailInOrder(), ['a', 'b', 'c']);
  assert.deepEqual(selector.finish().lines, ['a', 'b', 'c']);
});

test('the ring gives its lines oldest first and finish leaves the selector as it was', () => {
  const selector = new LineSelector({ limit: 4 });
  assert.deepEqual(selector.tailInOrder(), []);
  for (const line of numbered(3)) selector.push(line);
  assert.deepEqual(selector.tailInOrder(), ['line 2', 'line 3']);
  for (const line of range(4, 7)) selector.push(line);
  assert.deepEqual(selector.tailInOrder(), ['line 6', 'line 7']);

  const first = selector.finish();
  assert.deepEqual(selector.finish(), first);
  first.lines.push('changed');
  assert.deepEqual(selector.finish().lines, ['line 1', 'line 2', 'line 6', 'line 7']);
  assert.deepEqual(new LineSelector({ limit: 4, mode: 'continuous' }).push('x').tailInOrder(), []);
});

test('lines held shared select as copied ones do, wherever the copying falls', () => {
  // copyEvery: detachShared after that many lines (0: only finish copies);
  // copiedEvery: every that many lines arrive through push instead (0: none).
  const cases = [
    { name: 'ring not yet full', options: { limit: 10 }, count: 4, copyEvery: 3, copiedEvery: 0 },
    { name: 'copied only by finish', options: { limit: 6, headLines: 2, tailLines: 4 }, count: 23, copyEvery: 0, copiedEvery: 0 },
    { name: 'copied after each line', options: { limit: 6, headLines: 2, tailLines: 4 }, count: 23, copyEvery: 1, copiedEvery: 0 },
    { name: 'copies fall across the wrap', options: { limit: 7, headLines: 2, tailLines: 5 }, count: 40, copyEvery: 3, copiedEvery: 0 },
    { name: 'more shared lines than slots', options: { limit: 5 }, count: 31, copyEvery: 11, copiedEvery: 0 },
    { name: 'shared and copied lines mixed', options: { limit: 8 }, count: 50, copyEvery: 7, copiedEvery: 3 },
    { name: 'no tail', options: { limit: 4, headLines: 4, tailLines: 0 }, count: 10, copyEvery: 2, copiedEvery: 0 },
    { name: 'continuous', options: { limit: 5, mode: 'continuous' }, count: 12, copyEvery: 4, copiedEvery: 0 },
  ];
  for (const { name, options, count, copyEvery, copiedEvery } of cases) {
    const reference = new LineSelector(options);
    const shared = new LineSelector(options);
    numbered(count).forEach((line, index) => {
      reference.push(line);
      if (copiedEvery > 0 && index % copiedEvery === 0) shared.push(line);
      else shared.pushShared(line);
      if (copyEvery > 0 && (index + 1) % copyEvery === 0) {
        shared.detachShared();
        assert.deepEqual(shared.tailInOrder(), reference.tailInOrder(), `${name}, after line ${index + 1}`);
      }
    });
    assert.deepEqual(shared.finish(), reference.finish(), name);
  }
});

test('the summary counts files and languages and keeps reasons in order', () => {
  const summary = createSummary();
  summary.considerFile();
  summary.considerFile();
  summary.considerFile();
  summary.considerFile();
  summary.considerFile();
  summary.includeFile('cpp', 10);
  summary.includeFile('c', 4);
  summary.includeFile('go', 0);
  summary.includeFile('cpp', 5);
  summary.includeFile('', 2);
  summary.includeFile(undefined, 1);
  summary.ignoreFile('b/ignored.c', 'built-in ignore (build/)');
  summary.ignoreFile('a/other.c');
  summary.skipFile('z.bin', 'binary content');
  summary.skipFile('y.c');
  summary.warn('Could not read .gitignore: denied', '.gitignore');
  summary.warn('general');
  summary.setSelection({ totalLines: 30, selectedLines: 20, omittedLines: 10, truncated: true, blankLines: null });

  const plain = summary.toJSON();
  assert.deepEqual(Object.keys(plain), ['files', 'languages', 'selection', 'ignored', 'skipped', 'warnings', 'counts']);
  assert.deepEqual(plain.files, { total: 5, included: 6, ignored: 2, skipped: 2 });
  assert.deepEqual(plain.languages, [
    { id: 'c', files: 1, lines: 4 },
    { id: 'cpp', files: 2, lines: 15 },
    { id: 'go', files: 1, lines: 0 },
    { id: 'unknown', files: 2, lines: 3 },
  ]);
  assert.deepEqual(plain.selection, {
    totalLines: 30,
    selectedLines: 20,
    omittedLines: 10,
    commentLines: 0,
    blankLines: 0,
    mode: 'head-tail',
    truncated: true,
  });
  assert.deepEqual(plain.ignored, [
    { path: 'b/ignored.c', reason: 'built-in ignore (build/)' },
    { path: 'a/other.c', reason: 'ignored' },
  ]);
  assert.deepEqual(plain.skipped, [
    { path: 'z.bin', reason: 'binary content' },
    { path: 'y.c', reason: 'skipped' },
  ]);
  assert.deepEqual(plain.warnings, [
    { message: 'Could not read .gitignore: denied', path: '.gitignore' },
    { message: 'general', path: '' },
  ]);
  assert.deepEqual(plain.counts, {
    files: { total: 5, included: 6, ignored: 2, skipped: 2 },
    selectedLines: 20,
    ignored: 2,
    skipped: 2,
    warnings: 2,
  });
});

test('a plain form does not follow later changes to the summary', () => {
  const summary = createSummary();
  summary.includeFile('c', 3);
  summary.skipFile('a.c', 'read error: gone');
  const plain = summary.toJSON();
  const before = structuredClone(plain);

  summary.includeFile('c', 3);
  summary.skipFile('b.c');
  summary.warn('late');
  summary.setSelection({ mode: 'continuous', selectedLines: 9 });
  summary.skipped[0].reason = 'changed';
  assert.deepEqual(plain, before);
  assert.equal(summary.toJSON().selection.mode, 'continuous');
  assert.equal(summary.counts().selectedLines, 9);
});
