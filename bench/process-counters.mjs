// What a process this benchmark started has done so far: CPU time of the whole process
// and of its main thread, and its page faults, from /proc; and, through `perf stat`,
// how often it made given system calls over a stretch of time.

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const CLOCK_TICKS = 100;

// The fields after the name, which sits in parentheses and may hold spaces.
function statFields(path) {
  const stat = readFileSync(path, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

/** CPU seconds of the process and of its main thread, and its page faults, so far. */
export function processCounters(pid) {
  const whole = statFields(`/proc/${pid}/stat`);
  const main = statFields(`/proc/${pid}/task/${pid}/stat`);
  // Fields 3.. of stat: minflt is the 10th field, majflt the 12th, utime and stime the 14th and 15th.
  const at = (fields, n) => Number(fields[n - 3]);
  return {
    cpuS: (at(whole, 14) + at(whole, 15)) / CLOCK_TICKS,
    mainCpuS: (at(main, 14) + at(main, 15)) / CLOCK_TICKS,
    faults: at(whole, 10) + at(whole, 12),
  };
}

/** The change of `processCounters` from `before` to `after`. */
export function countersBetween(before, after) {
  return Object.fromEntries(Object.keys(after).map((key) => [key, after[key] - before[key]]));
}

/**
 * Counts the system calls named in `calls` (madvise, munmap, …) that the process, all its
 * threads, makes until `stop()` is awaited, which gives a count per call (null when perf
 * could not count).
 */
export async function countSystemCalls(pid, calls) {
  const dir = mkdtempSync(join(tmpdir(), 'qw-perf-'));
  const output = join(dir, 'counts');
  const events = calls.map((call) => `syscalls:sys_enter_${call}`);
  const perf = spawn('perf', ['stat', '-x', ',', '-o', output, '-e', events.join(','), '-p', String(pid)], { stdio: 'ignore' });
  const ended = new Promise((resolve) => {
    perf.once('exit', resolve);
    perf.once('error', resolve);
  });
  // perf needs a moment to attach to every thread before it counts.
  await new Promise((resolve) => setTimeout(resolve, 300));
  return {
    async stop() {
      perf.kill('SIGINT');
      await ended;
      const counts = Object.fromEntries(calls.map((call) => [call, null]));
      try {
        for (const line of readFileSync(output, 'utf8').split('\n')) {
          const [value, , event] = line.split(',');
          const call = event?.replace('syscalls:sys_enter_', '');
          if (call in counts && /^\d+$/.test(value)) counts[call] = Number(value);
        }
      } catch {
        // no output: perf is missing or may not attach
      }
      rmSync(dir, { recursive: true, force: true });
      return counts;
    },
  };
}
