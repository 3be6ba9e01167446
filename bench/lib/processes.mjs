// The processes a benchmark started, from /proc: found among the descendants of this
// Node process by name; their resident memory; their CPU time and page faults; and,
// through `perf stat`, how often they made given system calls.

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// A /proc stat file's name, which sits in parentheses and may hold spaces, and the
// fields after it (the state first).
function readStat(path) {
  const stat = readFileSync(path, 'utf8');
  const close = stat.lastIndexOf(')');
  return { comm: stat.slice(stat.indexOf('(') + 1, close), fields: stat.slice(close + 2).split(' ') };
}

function processTable() {
  const table = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const { comm, fields } = readStat(`/proc/${name}/stat`);
      table.push({ pid: Number(name), parent: Number(fields[1]), comm });
    } catch {
      // gone meanwhile
    }
  }
  return table;
}

/** The pid of a process's parent. */
export function parentPid(pid) {
  return processTable().find((entry) => entry.pid === pid)?.parent;
}

/** Pids of this process's descendants whose name starts with `prefix` (names are cut at 15 characters). */
export function descendantPids(prefix) {
  const table = processTable();
  const mine = new Set([process.pid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const entry of table) {
      if (!mine.has(entry.pid) && mine.has(entry.parent)) {
        mine.add(entry.pid);
        grew = true;
      }
    }
  }
  return table.filter((entry) => entry.pid !== process.pid && mine.has(entry.pid) && entry.comm.startsWith(prefix)).map((entry) => entry.pid);
}

/** The resident set now and at its peak, in MiB. */
export function residentMiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kib = (key) => Number(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm').exec(status)[1]);
  return { now: kib('VmRSS') / 1024, peak: kib('VmHWM') / 1024 };
}

/** Starts the peak over from the present resident set. */
export function resetPeak(pid) {
  writeFileSync(`/proc/${pid}/clear_refs`, '5');
}

const CLOCK_TICKS = 100;

/** CPU seconds of the process and of its main thread, and its page faults, so far. */
export function processCounters(pid) {
  const whole = readStat(`/proc/${pid}/stat`).fields;
  const main = readStat(`/proc/${pid}/task/${pid}/stat`).fields;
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

/** Nanoseconds the process's main thread has spent on a CPU (its schedstat). */
export const mainThreadCpuNs = (pid) => Number(readFileSync(`/proc/${pid}/task/${pid}/schedstat`, 'utf8').split(' ')[0]);
