import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildWeb, scriptName } from '../../../tools/build-web.mjs';
import { measureInstalledFaces } from '../../../tools/measure-faces.mjs';
import { packTemplateBase64 } from '../../../tools/pack-docx-template.mjs';

test('the bundle carries the Word template packed from its readable parts, and not the parts', async () => {
  const outdir = await mkdtemp(path.join(tmpdir(), 'quirewise-bundle-'));
  try {
    await buildWeb(outdir);
    const bundle = await readFile(path.join(outdir, scriptName), 'utf8');
    assert.ok(bundle.includes(JSON.stringify(await packTemplateBase64())), 'the packed archive');
    // Texts that only the readable parts hold.
    for (const fragment of ['urn:schemas-microsoft-com:mac:vml', 'customSectProps', '2052-11.1.0.0']) {
      assert.ok(!bundle.includes(fragment), fragment);
    }
  } finally {
    await rm(outdir, { recursive: true, force: true });
  }
});

test("the bundle carries the installed faces' widths as data, and not the code that measures them", async () => {
  const outdir = await mkdtemp(path.join(tmpdir(), 'quirewise-bundle-'));
  try {
    await buildWeb(outdir);
    const bundle = await readFile(path.join(outdir, scriptName), 'utf8');
    const { wideRanges, pictographRanges } = measureInstalledFaces();
    assert.ok(wideRanges.length > 0 && pictographRanges.length > 0, 'the faces the setup installs are measured');
    // As the minifier writes them: 9000 as 9e3.
    const minified = (n) => String(n).replace(/^(\d+?)(0{3,})$/, (_, digits, zeros) => `${digits}e${zeros.length}`);
    const literal = (ranges) => `[${ranges.map((range) => `[${range.map(minified).join(',')}]`).join(',')}]`;
    assert.ok(bundle.includes(literal(wideRanges)), 'the wide widths');
    assert.ok(bundle.includes(literal(pictographRanges)), 'the pictographs handed to their face');
    for (const fragment of ['fc-match', 'hmtx', 'child_process']) assert.ok(!bundle.includes(fragment), fragment);
  } finally {
    await rm(outdir, { recursive: true, force: true });
  }
});
