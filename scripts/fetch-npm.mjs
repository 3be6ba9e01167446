// Unpacks the npm command line from the npm registry into build/npm-VERSION, once, and
// prints the path of its entry script. For a machine with Node.js but no npm: Debian's npm
// package brings some 350 packages (webpack, eslint, node-gyp, …) that npm ci never uses.
import { createHash } from 'node:crypto';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, renameSync, rmSync } from 'node:fs';
import path from 'node:path';

// The last npm line that runs on Node.js 18, the one Debian 12 offers.
const version = '10.9.11';
const integrity = 'sha512-PakPh1DVnNuaxWehZ9dDQcvBAmpJq7knHiDWKGSxT58V11cDVCZzLh2N+pjMUaT2aKbjzfpbgtc8MXMegN7IjA==';
const tarball = `https://registry.npmjs.org/npm/-/npm-${version}.tgz`;

const buildFolder = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'build');
const target = path.join(buildFolder, `npm-${version}`);
const entry = path.join(target, 'bin', 'npm-cli.js');

async function download() {
  const response = await fetch(tarball);
  if (!response.ok) throw new Error(`${tarball}: HTTP ${response.status}`);
  const data = Buffer.from(await response.arrayBuffer());
  const found = 'sha512-' + createHash('sha512').update(data).digest('base64');
  if (found !== integrity) throw new Error(`${tarball}: checksum ${found}, expected ${integrity}`);
  return data;
}

// Unpacked beside its place and moved there whole, so that an interrupted run leaves no
// half of it to be taken for the whole.
function unpack(data) {
  mkdirSync(buildFolder, { recursive: true });
  const staging = mkdtempSync(`${target}.partial-`);
  try {
    const tar = spawnSync('tar', ['-xzf', '-', '-C', staging, '--strip-components=1', '--no-same-owner'], {
      input: data,
      stdio: ['pipe', 'inherit', 'inherit'],
    });
    if (tar.status !== 0) throw new Error(`tar could not unpack ${tarball}`);
    renameSync(staging, target);
  } finally {
    rmSync(staging, { recursive: true, force: true });
  }
}

if (!existsSync(entry)) unpack(await download());
process.stdout.write(`${entry}\n`);
