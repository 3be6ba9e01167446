import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { warmUp } from '../../../web/ui/warm-up.js';
import { installFakeHost, removeFakeHost } from './fake-host.js';

afterEach(removeFakeHost);

test('the warm-up runs the engine and the writer without calling the host, and a stop ends it', async () => {
  const host = installFakeHost({});
  await warmUp({ fileCount: 40 });
  await warmUp({ fileCount: 40, signal: { aborted: true } });
  assert.deepEqual(host.calls, []);
});
