// A link to a named host that the page follows, or that a user clicks, is refused before
// anything looks that name up: the app runs in a network namespace of its own whose
// resolver is the test's (name-lookup-probe.mjs), so nothing leaves the machine.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const privateNetwork = path.resolve(here, '../../build/tests/e2e/private-network');

test('following or clicking a link to a named host looks no name up', async (t) => {
  const work = await mkdtemp(path.join(os.tmpdir(), 'quirewise-lookups-'));
  try {
    const resolvConf = path.join(work, 'resolv.conf');
    await writeFile(resolvConf, 'nameserver 127.0.0.1\n');
    const outcome = await promisify(execFile)(privateNetwork, [resolvConf, process.execPath, path.join(here, 'name-lookup-probe.mjs')], {
      timeout: 120000,
    }).catch((error) => error);
    if (outcome.code === 77) return t.skip(`no network namespace here: ${outcome.stderr.trim()}`);
    assert.equal(outcome.code ?? 0, 0, outcome.stderr);
    const seen = JSON.parse(outcome.stdout.trim().split('\n').at(-1));
    const app = 'quirewise://app/index.html';
    assert.deepEqual(seen, {
      pages: { link: app, 'link-in-a-new-window': app, 'clicked-link': app, 'dns-prefetch': app, preconnect: app },
      // Only the probe's own lookup, which shows that the resolver is reached at all.
      names: ['control.quirewise.test'],
    });
  } finally {
    await rm(work, { recursive: true, force: true });
  }
});
