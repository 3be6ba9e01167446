// The page's only road to the native host. Every failure reaches the caller with the
// host's own words as its message: the window shows them behind its step prefix and
// the engine records them as a file's read error.

/**
 * @typedef {{ path: string, name: string, extension: string, size: number }} ProjectFile
 * @typedef {{ directory?: string, path?: string | null, filename: string, bytes: Uint8Array }} SaveRequest
 * @typedef {{ path?: string }} SavedOutput
 */

function hostInvoke() {
  const host = globalThis.quirewiseHost;
  if (!host || typeof host.invoke !== 'function') {
    throw new Error('quirewise host bridge is not available');
  }
  return host.invoke;
}

/**
 * Calls one host command by name and gives its JSON reply unchanged.
 * @param {string} command
 * @param {object} [args]
 */
export async function invokeCommand(command, args = {}) {
  const invoke = hostInvoke();
  try {
    return await invoke(command, args);
  } catch (reason) {
    // The shell rejects with an Error carrying the host's text; a bare text is the
    // same failure in another wrapper.
    throw new Error(reason instanceof Error ? reason.message : String(reason));
  }
}

/** Bytes go to the host as plain arrays of numbers 0..255. */
function toWireBytes(bytes) {
  return Array.from(bytes);
}

// The shell hands a byte reply over as a Uint8Array of its own, taken as it is; an
// array of numbers (the reply's JSON form) is copied into one.
function fromWireBytes(values) {
  return values instanceof Uint8Array ? values : Uint8Array.from(values);
}

/**
 * A ProjectSource that lists and reads the project at `root` through the host.
 * @param {string} root sent unchanged with every call
 */
export function createProjectSource(root) {
  return {
    listFiles: () => invokeCommand('list_project_files', { root }),
    readFile: async (file) => fromWireBytes(await invokeCommand('read_project_file', { root, path: file.path })),
    readMetadata: async (file) => ({ ...file }),
  };
}

/** @returns {Promise<string | null>} the chosen folder, or null when cancelled */
export function pickProjectDirectory() {
  return invokeCommand('pick_project_directory', {});
}

/**
 * @param {string} defaultName
 * @param {string | null} [defaultDir]
 * @returns {Promise<string | null>}
 */
export function pickSavePath(defaultName, defaultDir = null) {
  return invokeCommand('pick_save_path', { defaultName, defaultDir: defaultDir ?? null });
}

/**
 * Writes into `directory` when one is given; otherwise to `path`, asking the user for
 * one when the request has none.
 * @param {SaveRequest} request
 * @returns {Promise<SavedOutput>}
 */
export async function saveOutput(request) {
  if (request.directory) {
    const path = await invokeCommand('save_output_file_in_directory', {
      directory: request.directory,
      fileName: request.filename,
      bytes: toWireBytes(request.bytes),
    });
    return { path };
  }
  const target = request.path ?? (await pickSavePath(request.filename));
  if (!target) return {};
  await invokeCommand('save_output_file', { path: target, bytes: toWireBytes(request.bytes) });
  return { path: target };
}

/**
 * Shows a saved file in the file manager.
 * @param {string} path
 */
export async function openOutputDirectory(path) {
  await invokeCommand('open_output_directory', { path });
  return true;
}
