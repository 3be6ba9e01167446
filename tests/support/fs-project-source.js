// A ProjectSource over a real directory, answering as the host's listing and reading
// commands do: depth first, names in byte order, links recorded and never followed,
// reads confined to the root. Used by the pipeline's on-disk test and the benchmark.

import { lstat, opendir, readFile, realpath } from 'node:fs/promises';
import { join, sep } from 'node:path';
import { extensionOf } from '../../web/engine/paths.js';

const byBytes = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b));

async function walk(root, relative, listing) {
  let entries;
  try {
    const dir = await opendir(relative === '' ? root : join(root, relative));
    entries = [];
    for await (const entry of dir) entries.push(entry);
  } catch (error) {
    listing.errors.push({ path: relative === '' ? '.' : relative, message: error.message, kind: 'readdir' });
    return;
  }
  entries.sort((a, b) => byBytes(a.name, b.name));
  for (const entry of entries) {
    const path = relative === '' ? entry.name : `${relative}/${entry.name}`;
    if (entry.isSymbolicLink()) {
      listing.errors.push({ path, message: 'Symbolic link skipped', kind: 'symlink' });
    } else if (entry.isDirectory()) {
      await walk(root, path, listing);
    } else if (entry.isFile()) {
      try {
        const { size } = await lstat(join(root, path));
        listing.files.push({ path, name: entry.name, extension: extensionOf(entry.name), size });
      } catch {
        // An entry that vanished or cannot be read is left out, as the host does.
      }
    }
  }
}

/** @param {string} rootDir the project directory */
export function createFsProjectSource(rootDir) {
  const canonicalRoot = realpath(rootDir);
  return {
    async listFiles() {
      const root = await canonicalRoot;
      const listing = { files: [], errors: [] };
      await walk(root, '', listing);
      listing.files.sort((a, b) => byBytes(a.path, b.path));
      return listing;
    },

    async readFile(file) {
      const root = await canonicalRoot;
      const target = await realpath(join(root, file.path));
      if (target !== root && !target.startsWith(root + sep)) {
        throw new Error(`Path is outside the project root: ${file.path}`);
      }
      const bytes = await readFile(target);
      return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    },

    async readMetadata(file) {
      return { ...file };
    },
  };
}
