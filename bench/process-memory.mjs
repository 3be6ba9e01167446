// Resident memory of the processes this benchmark started: the application's host and
// its web process are found among the descendants of this Node process by name.

import { readFileSync, readdirSync, writeFileSync } from 'node:fs';

function processTable() {
  const table = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      // The name sits in parentheses and may hold spaces; the parent follows the state.
      const close = stat.lastIndexOf(')');
      const comm = stat.slice(stat.indexOf('(') + 1, close);
      const parent = Number(stat.slice(close + 2).split(' ')[1]);
      table.push({ pid: Number(name), parent, comm });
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
