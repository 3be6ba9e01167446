// Text decoding in the web view itself: the page's Big5 and windows-1252 decoders follow the
// web's encoding standard, where Node's differ, so these cases only mean something here.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { build } from 'esbuild';

import { startApp } from './harness.js';

// The decoding module as one script that leaves its exports in a global.
async function decodingScript() {
  const { outputFiles } = await build({
    entryPoints: [new URL('../../web/engine/decoding.js', import.meta.url).pathname],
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
});
