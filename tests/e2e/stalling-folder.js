// A real folder that stalls: tests/e2e/stalling-folder mounts a FUSE mirror of a
// backing folder in which opening or creating a file whose name begins with "stall", and
// looking up a name that begins with "lookup-stall", take as long as a share that has
// stopped answering; frozen, the folder answers nothing at all.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';

import { automationBinary } from './harness.js';

const program = path.join(path.dirname(automationBinary), '../../tests/e2e/stalling-folder');

export const canMountStallingFolder = existsSync('/dev/fuse');

/** Mounts `backing` at `mountpoint`; the stalls there take `seconds`. */
export async function mountStallingFolder(backing, mountpoint, seconds) {
  const daemon = spawn(program, [backing, mountpoint, String(seconds)], { stdio: ['ignore', 'pipe', 'pipe'] });
  let errors = '';
  daemon.stderr.on('data', (chunk) => {
    errors += chunk;
  });
  let output = '';
  let ended = false;
  const waiters = new Set();
  const wake = () => {
    for (const check of [...waiters]) check();
  };
  daemon.stdout.on('data', (chunk) => {
    output += chunk;
    wake();
  });
  daemon.once('exit', () => {
    ended = true;
    wake();
  });
  // Resolves once the daemon's output from `from` on holds `text`.
  const outputHas = (text, from = 0) =>
    new Promise((resolve, reject) => {
      const check = () => {
        if (output.indexOf(text, from) >= 0) resolve();
        else if (ended) reject(new Error(`stalling-folder ended with ${daemon.exitCode}: ${errors}`));
        else return;
        waiters.delete(check);
      };
      waiters.add(check);
      check();
    });
  await outputHas('mounted\n');
  return {
    // Resolves once an open of `name` (from the folder's top: "/stall.c") begins to
    // stall, after this call.
    stalling: (name) => outputHas(`stalling ${name}\n`, output.length),
    // Resolves once any request begins to stall, after this call.
    stallingAny: () => outputHas('stalling ', output.length),
    // Stops the daemon itself: the folder then answers nothing at all, as a share whose
    // server has gone; a request it has not taken yet can still be given up by the caller.
    freeze: () => daemon.kill('SIGSTOP'),
    // Ends the daemon, which unmounts; a stalled open then fails at once.
    async unmount() {
      if (daemon.exitCode !== null || daemon.signalCode !== null) return;
      daemon.kill('SIGCONT');
      const ended = new Promise((resolve) => daemon.once('exit', resolve));
      daemon.kill('SIGTERM');
      await ended;
    },
  };
}

/** Whether a thread of process `pid` waits for a FUSE file system's answer. */
export function waitsOnFuse(pid) {
  return readdirSync(`/proc/${pid}/task`).some((task) => {
    try {
      return readFileSync(`/proc/${pid}/task/${task}/wchan`, 'utf8') === 'request_wait_answer';
    } catch {
      return false;
    }
  });
}
