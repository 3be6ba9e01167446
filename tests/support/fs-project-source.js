// A ProjectSource over a real directory, answering as the host's listing and reading
// commands do: depth first, names in byte order, links recorded and never followed,
// reads confined to the root. Used by the pipeline's on-disk test and the benchmark.
//
// The file system is asked synchronously inside the async operations: the host answers
// each command in one piece too, and a thread-pool round trip per call would make the
// benchmark measure Node's scheduling instead of the engine.

import { constants, lstatSync, readdirSync, readFileSync, realpathSync } from 'node:fs';
import { basename, dirname, join, sep } from 'node:path';
import { extensionOf } from '../../web/engine/paths.js';

// Orders records by the UTF-8 bytes of one of their texts, each text encoded once.
function sortByBytes(records, textOf) {
  return records
    .map((record) => ({ key: Buffer.from(textOf(record)), record }))
    .sort((a, b) => Buffer.compare(a.key, b.key))
    .map(({ record }) => record);
}

function walk(root, relative, listing) {
  let entries;
  try {
    entries = readdirSync(relative === '' ? root : join(root, relative), { withFileTypes: true });
  } catch (error) {
    listing.errors.push({ path: relative === '' ? '.' : relative, message: error.message, kind: 'readdir' });
    return;
  }
  for (const entry of sortByBytes(entries, (entry) => entry.name)) {
    const path = relative === '' ? entry.name : `${relative}/${entry.name}`;
    if (entry.isSymbolicLink()) {
      listing.errors.push({ path, message: 'Symbolic link skipped', kind: 'symlink' });
    } else if (entry.isDirectory()) {
      walk(root, path, listing);
    } else if (entry.isFile()) {
      const stats = lstatSync(join(root, path), { throwIfNoEntry: false });
      // An entry that vanished meanwhile is left out, as the host does.
      if (stats) listing.files.push({ path, name: entry.name, extension: extensionOf(entry.name), size: stats.size });
    }
  }
}

/** @param {string} rootDir the project directory */
export function createFsProjectSource(rootDir) {
  let canonicalRoot = null;
  const root = () => (canonicalRoot ??= realpathSync.native(rootDir));
  // Folders are resolved once each; the file itself is opened without following a link,
  // so what is read lies inside the root.
  const folders = new Map();
  const canonicalFolder = (path) => {
    let folder = folders.get(path);
    if (folder === undefined) {
      folder = realpathSync.native(path);
      folders.set(path, folder);
    }
    return folder;
  };

  return {
    async listFiles() {
      const listing = { files: [], errors: [] };
      walk(root(), '', listing);
      return { files: sortByBytes(listing.files, (file) => file.path), errors: listing.errors };
    },

    async readFile(file) {
      const joined = join(root(), file.path);
      const folder = canonicalFolder(dirname(joined));
      if (folder !== root() && !folder.startsWith(root() + sep)) {
        throw new Error(`Path is outside the project root: ${file.path}`);
      }
      const bytes = readFileSync(join(folder, basename(joined)), { flag: constants.O_RDONLY | constants.O_NOFOLLOW });
      return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    },

    async readMetadata(file) {
      return { ...file };
    },
  };
}
