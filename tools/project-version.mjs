// The application's version, as the top-level CMakeLists.txt's project() gives it: the
// one place it is written. CMake hands it to the C++ side itself; the front end gets it
// from here through web/generated/version.js.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

export async function projectVersion() {
  const text = await readFile(path.join(root, 'CMakeLists.txt'), 'utf8');
  const found = /^project\(\s*\S+\s+VERSION\s+(\d+\.\d+\.\d+)[\s)]/m.exec(text);
  if (!found) throw new Error('CMakeLists.txt: no project(... VERSION x.y.z ...)');
  return found[1];
}
