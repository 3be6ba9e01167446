// A build's window for a benchmark: the application started through the end-to-end
// harness, and its two processes found the one way every benchmark finds them, the web
// process as the new one among this process's descendants and the host as its parent.

import { startApp } from '../../tests/e2e/harness.js';
import { descendantPids, parentPid } from './processes.mjs';

/** A window of `binary` whose page is up, labelled `label` ("now", "before"), with its processes. */
export async function openBuild(label, binary, { scriptTimeoutMs = 900000 } = {}) {
  const webBefore = new Set(descendantPids('WebKitWebProces'));
  const app = await startApp({ binary, scriptTimeoutMs });
  await app.waitFor(() => document.querySelector('button.primary'));
  const [webProcess] = descendantPids('WebKitWebProces').filter((pid) => !webBefore.has(pid));
  const hostProcess = webProcess ? parentPid(webProcess) : undefined;
  return { label, binary, app, webProcess, hostProcess };
}
