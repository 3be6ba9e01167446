// A stand-in for the shell's invoke entry: records every call and answers from a
// table of handlers, one per command name. A handler that throws becomes a rejection
// the way the shell delivers one (an Error carrying the host's text).

// Where a table answers read_project_file only, read_project_files answers as the host
// does: each file as its own read_project_file call would, a failure as {error: text}.
function batchOf(handlers, command) {
  const readOne = handlers.read_project_file;
  if (command !== 'read_project_files' || !readOne) return undefined;
  return async ({ root, files }) => {
    const readings = [];
    for (const file of files) {
      try {
        readings.push(await readOne({ root, ...file }));
      } catch (failure) {
        readings.push({ error: failure.message });
      }
    }
    return readings;
  };
}

export function installFakeHost(handlers = {}) {
  const calls = [];
  const host = {
    calls,
    handlers,
    async invoke(command, args) {
      calls.push({ command, args });
      const handler = host.handlers[command] ?? batchOf(host.handlers, command);
      if (!handler) throw new Error(`command ${command} not found`);
      return handler(args);
    },
  };
  globalThis.quirewiseHost = host;
  return host;
}

export function removeFakeHost() {
  delete globalThis.quirewiseHost;
}

/**
 * Host handlers that serve an in-memory project: `files` maps project paths to text
 * or bytes. Listing and reading answer like the real commands; saving records the
 * bytes under the joined path.
 */
export function projectHandlers(root, files, saved = new Map()) {
  const encoder = new TextEncoder();
  const bytesOf = (content) => (typeof content === 'string' ? encoder.encode(content) : content);
  return {
    list_project_files: ({ root: asked }) => {
      if (asked !== root) throw new Error(`No such file or directory (os error 2)`);
      const listed = Object.keys(files)
        .sort()
        .map((path) => {
          const name = path.slice(path.lastIndexOf('/') + 1);
          const dot = name.lastIndexOf('.');
          return {
            path,
            name,
            extension: dot > 0 ? name.slice(dot).toLowerCase() : '',
            size: bytesOf(files[path]).length,
          };
        });
      return { files: listed, errors: [] };
    },
    read_project_file: ({ root: asked, path }) => {
      if (asked !== root || !(path in files)) throw new Error(`No such file or directory (os error 2)`);
      return Array.from(bytesOf(files[path]));
    },
    save_output_file_in_directory: ({ directory, fileName, bytes }) => {
      const joined = `${directory}/${fileName}`;
      saved.set(joined, Uint8Array.from(bytes));
      return joined;
    },
    open_output_directory: () => null,
    pick_project_directory: () => null,
  };
}
