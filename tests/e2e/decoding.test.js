// Text decoding in the web view itself: the page's Big5 and windows-1252 decoders follow the
// web's encoding standard, where Node's differ, so these cases only mean something here.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { build } from 'esbuild';

import { startApp } from './harness.js';

// The decoding module, the extraction and the bridge's project source as one script that
// leaves their exports in a global.
async function decodingScript() {
  const { outputFiles } = await build({
    stdin: {
      contents: "export * from './web/engine/decoding.js';\nexport { runExtraction } from './web/engine/pipeline.js';\n"
        + "export { createProjectSource } from './web/ui/bridge.js';",
      resolveDir: new URL('../..', import.meta.url).pathname,
    },
    bundle: true,
    format: 'iife',
    globalName: 'quirewiseDecoding',
    write: false,
  });
  return outputFiles[0].text;
}

// In the page: decodeText or admitFile over each case.
function decodeCases(decoding, name, inputs) {
  return inputs.map(({ bytes, encoding, path }) => {
    const data = new Uint8Array(bytes);
    try {
      return name === 'admitFile'
        ? decoding.admitFile({ path, bytes: data, encoding })
        : decoding.decodeText(data, { encoding });
    } catch (error) {
      return { failed: error.message };
    }
  });
}

// The module goes into the source of the function the page runs: the page's policy
// refuses to evaluate text of its own.
function runInPage(app, script, operation, cases) {
  return app.run(`(name, inputs) => {\n${script};\nreturn (${decodeCases})(quirewiseDecoding, name, inputs);\n}`, operation, cases);
}

const windows1252High = [
  '\u20AC', '\u0081', '\u201A', '\u0192', '\u201E', '\u2026', '\u2020', '\u2021', '\u02C6', '\u2030', '\u0160',
  '\u2039', '\u0152', '\u008D', '\u017D', '\u008F', '\u0090', '\u2018', '\u2019', '\u201C', '\u201D', '\u2022',
  '\u2013', '\u2014', '\u02DC', '\u2122', '\u0161', '\u203A', '\u0153', '\u009D', '\u017E', '\u0178',
].join('');
const bytes80to9F = Array.from({ length: 32 }, (_, index) => 0x80 + index);
const zhe = [0xb3, 0x6f]; // 這
const shi = [0xac, 0x4f]; // 是

describe('decoding in the web view', () => {
  let app;
  let script;
  before(async () => {
    script = await decodingScript();
    app = await startApp();
  });
  after(async () => {
    await app?.quit();
  });

  test('decodeText with the page decoders', async () => {
    const forced = (text, encoding, hadErrors = false) => ({ text, encoding, hadErrors, forced: true });
    const detected = (text, encoding) => ({ text, encoding, hadErrors: false, forced: false });
    const cases = [
      ['windows-1252 high bytes', { bytes: bytes80to9F, encoding: 'latin1' }, forced(windows1252High, 'windows-1252')],
      ['ISO-8859-1 is windows-1252', { bytes: [0x93, 0x61, 0x94, 0xe9], encoding: 'ISO-8859-1' }, forced('\u201Ca\u201D\u00E9', 'windows-1252')],
      ['Big5 extension character', { bytes: [0x87, 0x40], encoding: 'big5' }, forced('\u43F0', 'big5')],
      ['Big5 pairs that give two characters', { bytes: [0x88, 0x62, 0x88, 0x64, 0x88, 0xa3, 0x88, 0xa5], encoding: 'big-5' },
        forced('\u00CA\u0304\u00CA\u030C\u00EA\u0304\u00EA\u030C', 'big5')],
      ['Big5 lone high byte', { bytes: [0x41, 0x80], encoding: 'big5' }, forced('A\uFFFD', 'big5', true)],
      ['Big5 detected with an extension character', { bytes: [...zhe, ...shi, 0x87, 0x40], encoding: 'auto' }, detected('這是\u43F0', 'big5')],
      ['a lone 0x80 is GB18030 only', { bytes: [0x80] }, detected('\u20AC', 'gb18030')],
      ['GB18030 mark character stripped before a lone 0x80', { bytes: [0x84, 0x31, 0x95, 0x33, 0x80] }, detected('\u20AC', 'gb18030')],
    ];
    const results = await runInPage(app, script, 'decodeText', cases.map(([, input]) => input));
    cases.forEach(([label, , expected], index) => assert.deepEqual(results[index], expected, label));
  });

  test('admitFile with the page decoders', async () => {
    const cases = [
      ['a.c', [0x41, 0x80], 'big5', { skip: true, reason: 'undecodable content (big5)', encoding: 'big5' }],
      ['a.c', [0x80, 0x20, 0x31], 'latin1', { skip: false, text: '\u20AC 1', encoding: 'windows-1252', hadErrors: false }],
      ['a.c', [...zhe, 0x87, 0x40], 'auto', { skip: false, text: '這\u43F0', encoding: 'big5', hadErrors: false }],
    ];
    const results = await runInPage(app, script, 'admitFile', cases.map(([path, bytes, encoding]) => ({ path, bytes, encoding })));
    cases.forEach(([path, bytes, encoding, expected], index) => assert.deepEqual(results[index], expected, `${path} ${bytes} ${encoding}`));
  });

  test('files read through the bridge are admitted as their bytes would be', async () => {
    const root = mkdtempSync(path.join(tmpdir(), 'quirewise-decoding-'));
    const files = [
      ['ascii.c', Buffer.from('int main() {}\n')],
      ['nul.c', Buffer.from('a\u0000b')],
      ['controls.c', Buffer.from('\u001b\u001b\u000e\u001fabcdef')],
      ['tabs.c', Buffer.from('\t\f\u007f\u0007\b\u000b\r\n')],
      ['even.c', Buffer.from('abcd')],
      ['utf16-no-mark.c', Buffer.from('a\u0000b\u0000')],
      ['utf16-mark.c', Buffer.from([0xff, 0xfe, 0x61, 0, 0x62, 0])],
      ['utf8.c', Buffer.from('中文\n')],
      ['gb.c', Buffer.from([0xd5, 0xe2, 0xca, 0xc7, 0xd6, 0xd0, 0xce, 0xc4])],
      ['big5.c', Buffer.from([...zhe, ...shi])],
    ];
    try {
      for (const [name, bytes] of files) writeFileSync(path.join(root, name), bytes);
      const outcomes = await app.run(`(root, files) => {\n${script};\nreturn (${async (decoding, root, files) => {
        const source = decoding.createProjectSource(root);
        const outcome = (run) => {
          try {
            return run();
          } catch (error) {
            return { failed: error.message };
          }
        };
        const results = [];
        for (const [name, bytes] of files) {
          const sent = await source.readFile({ path: name });
          for (const encoding of ['auto', 'utf-16', 'gbk', 'latin1']) {
            results.push({
              name,
              encoding,
              form: sent instanceof Uint8Array ? 'bytes' : typeof sent,
              sent: outcome(() => decoding.admitFile({ path: name, bytes: sent, encoding })),
              bytes: outcome(() => decoding.admitFile({ path: name, bytes: new Uint8Array(bytes), encoding })),
            });
          }
        }
        return results;
      }})(quirewiseDecoding, root, files);\n}`, root, files.map(([name, bytes]) => [name, [...bytes]]));
      for (const { name, encoding, form, sent, bytes } of outcomes) {
        const ascii = files.find(([file]) => file === name)[1].every((byte) => byte < 0x80);
        assert.equal(form, ascii ? 'string' : 'bytes', name);
        assert.deepEqual(sent, bytes, `${name} ${encoding}`);
      }
      const auto = (name) => outcomes.find((entry) => entry.name === name && entry.encoding === 'auto').sent;
      assert.deepEqual(auto('ascii.c'), { skip: false, text: 'int main() {}\n', encoding: 'utf-8', hadErrors: false });
      for (const name of ['nul.c', 'controls.c', 'utf16-no-mark.c']) assert.deepEqual(auto(name), { skip: true, reason: 'binary content' }, name);
      assert.equal(outcomes.find((entry) => entry.name === 'even.c' && entry.encoding === 'utf-16').sent.text, '\u6261\u6463');
      assert.equal(auto('big5.c').encoding, 'big5');
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
  });

  test('a file that fails to decode leaves the text of the files after it alone', async () => {
    // Each file's bytes fail a strict decoder on a lead byte followed by an ASCII byte,
    // or decode in the encoding whose decoder failed just before.
    const projects = [
      ['Latin-1, then GBK', [
        ['a.c', Buffer.from('caf\u00e9.\n', 'latin1')],
        ['b.c', Buffer.from([...Buffer.from('char *s = "'), 0xd6, 0xd0, 0xce, 0xc4, ...Buffer.from('";\n')])],
      ], ['char *s = "中文";'], ['a.c']],
      ['a broken pair, then Big5', [
        ['a.c', Buffer.from([...Buffer.from('int x; '), 0x81, 0x20, 0x42, 0x0a])],
        ['b.c', Buffer.from([...Buffer.from('char *s = "'), ...zhe, ...shi, ...Buffer.from('";\n')])],
        ['c.c', Buffer.from([0xe9, 0x2e, 0x0a])],
        ['d.c', Buffer.from([...zhe, 0x20, 0x42, 0x0a])],
      ], ['char *s = "這是";', '這 B'], ['a.c', 'c.c']],
    ];
    for (const [label, files, lines, skipped] of projects) {
      const root = mkdtempSync(path.join(tmpdir(), 'quirewise-decoding-'));
      try {
        for (const [name, bytes] of files) writeFileSync(path.join(root, name), bytes);
        // Twice in one page: a run must not see what an earlier run's files did either.
        const runs = await app.run(`(root) => {\n${script};\nreturn (${async (decoding, root) => {
          const once = async () => {
            const { selection, summary } = await decoding.runExtraction({ source: decoding.createProjectSource(root) });
            return { lines: selection.lines, skipped: summary.toJSON().skipped.map((entry) => entry.path) };
          };
          return [await once(), await once()];
        }})(quirewiseDecoding, root);\n}`, root);
        for (const run of runs) assert.deepEqual(run, { lines, skipped }, label);
      } finally {
        rmSync(root, { recursive: true, force: true });
      }
    }
  });
});
