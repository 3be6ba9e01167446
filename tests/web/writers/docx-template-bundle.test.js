import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { buildWeb, scriptName } from '../../../tools/build-web.mjs';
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
