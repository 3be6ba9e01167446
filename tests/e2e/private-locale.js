// A locale built with localedef into a folder of the test's own, as a user's machine has
// it installed, and the environment that runs the application in it.
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

const built = new Map();

/** The environment of this process with `name` (such as 'zh_CN.UTF-8') as its locale. */
export function localeEnvironment(name) {
  // C.UTF-8 is built into the C library.
  if (name.startsWith('C.')) return { ...process.env, LANG: name, LC_ALL: name };
  if (!built.has(name)) {
    const folder = mkdtempSync(path.join(tmpdir(), 'qw-locale-'));
    const [language, charset] = name.split('.');
    execFileSync('localedef', ['-i', language, '-f', charset, path.join(folder, name)]);
    built.set(name, folder);
  }
  return { ...process.env, LANG: name, LC_ALL: name, LOCPATH: built.get(name) };
}
