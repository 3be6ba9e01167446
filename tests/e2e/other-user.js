// Starts one of the helpers that act as another user on the folders a test works in
// (folder-attacker, project-swapper): null where it cannot run as another user here.
// The helper says "ready" once it watches, then a line per deed; `stop` ends it and
// gives those lines.
import { spawn } from 'node:child_process';
import path from 'node:path';

import { automationBinary } from './harness.js';

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export const helperBinary = (name) => path.join(path.dirname(automationBinary), '../../tests/e2e', name);

export async function startOtherUser(binary, args) {
  const helper = spawn(binary, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  let said = '';
  helper.stdout.on('data', (chunk) => {
    said += chunk;
  });
  const ended = new Promise((resolve) => helper.once('exit', resolve));
  while (!said.includes('ready\n')) {
    if (helper.exitCode !== null) return null;
    await Promise.race([delay(10), ended]);
  }
  return {
    async stop() {
      helper.stdin.end();
      await ended;
      return said.slice(said.indexOf('ready\n') + 6).split('\n').filter(Boolean);
    },
  };
}
