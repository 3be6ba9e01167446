// The page's only road to the native host. Every failure reaches the caller with the
// host's own words as its message: the window shows them behind its step prefix and
// the engine records them as a file's read error.

/**
 * @typedef {{ path: string, name: string, extension: string, size: number, rawPath?: string }} ProjectFile
 *   `rawPath`, only where the stored name is not UTF-8, names the file for reading:
 *   `path` shows it with U+FFFD and may be shared by other files.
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

const isText = (value) => typeof value === 'string';
const isByte = (value) => Number.isInteger(value) && value >= 0 && value <= 255;
// A file of bytes all below 0x80 arrives as the text of those bytes.
const isAsciiText = (value) => isText(value) && /^[\x00-\x7f]*$/.test(value);

const isBytes = (v) => v instanceof Uint8Array || isAsciiText(v) || (Array.isArray(v) && v.every(isByte));
const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isFailedReading = (v) => isRecord(v) && isText(v.error);
// A file that the call's byte budget could not carry (it grew since it was listed).
const isNotCarried = (v) => isRecord(v) && v.notCarried === true;
const isListing = (v) =>
  Array.isArray(v?.files) && Array.isArray(v?.errors) && (v.rootIdentity === undefined || isText(v.rootIdentity));

// What each command answers. A reply of another shape (nothing at all, say, when a
// reply could not be carried) is a failure: it never reaches the caller as a value.
const replyForms = new Map([
  ['list_project_files', { name: 'a project listing', fits: isListing }],
  ['read_project_file', { name: 'bytes', fits: isBytes }],
  ['read_project_files', { name: 'file readings', fits: (v) => Array.isArray(v) && v.every((entry) => isBytes(entry) || isFailedReading(entry) || isNotCarried(entry)) }],
  ['pick_project_directory', { name: 'a path or null', fits: (v) => v === null || isText(v) }],
  ['pick_save_path', { name: 'a path or null', fits: (v) => v === null || isText(v) }],
  ['save_output_file', { name: 'null', fits: (v) => v === null }],
  ['save_output_file_in_directory', { name: 'a path', fits: isText }],
  ['open_output_directory', { name: 'null', fits: (v) => v === null }],
  ['save_pdf_in_directory', { name: 'a path', fits: isText }],
]);

function describeReply(value) {
  if (isText(value)) return JSON.stringify(value);
  return value !== null && typeof value === 'object' ? Object.prototype.toString.call(value) : String(value);
}

/**
 * Calls one host command by name and gives its JSON reply unchanged, once it has the
 * command's form.
 * @param {string} command
 * @param {object} [args]
 */
export async function invokeCommand(command, args = {}) {
  const invoke = hostInvoke();
  let reply;
  try {
    reply = await invoke(command, args);
  } catch (reason) {
    // The shell rejects with an Error carrying the host's text; a bare text is the
    // same failure in another wrapper.
    throw new Error(reason instanceof Error ? reason.message : String(reason));
  }
  const form = replyForms.get(command);
  if (form && !form.fits(reply)) {
    throw new Error(`Host reply to ${command} is not ${form.name}: ${describeReply(reply)}`);
  }
  return reply;
}

/** Bytes go to the host as plain arrays of numbers 0..255. */
function toWireBytes(bytes) {
  return Array.from(bytes);
}

// The shell hands a byte reply over as a Uint8Array of its own, or as the text of bytes
// all below 0x80, which the engine takes as it is; both are used unchanged. An array of
// numbers (the reply's JSON form) is copied into bytes.
function fromWireBytes(values) {
  return values instanceof Uint8Array || isText(values) ? values : Uint8Array.from(values);
}

// A record's raw path goes back with it; records of UTF-8 names send what they always did.
function fileArguments(file) {
  return typeof file.rawPath === 'string' ? { path: file.path, rawPath: file.rawPath } : { path: file.path };
}

// The host's refusal of a read whose project folder is no longer the one the run listed.
const ROOT_REPLACED = 'The project folder was moved or replaced during the run: ';

// A failure with the host's words; one that ends the whole run says so (`stopsRun`), so
// that no file takes it as its own reason.
function readFailure(message) {
  const failure = new Error(message);
  if (message.startsWith(ROOT_REPLACED)) failure.stopsRun = true;
  return failure;
}

async function invokeRead(command, args) {
  try {
    return await invokeCommand(command, args);
  } catch (failure) {
    throw readFailure(failure.message);
  }
}

// What every read of a run carries besides its files: the listed root's identity, once
// the listing gave it, and the run's bound on a file's size.
function runArguments(root, listed, { maxFileSize } = {}) {
  const args = { root };
  if (listed.rootIdentity !== undefined) args.rootIdentity = listed.rootIdentity;
  if (Number.isFinite(maxFileSize) && maxFileSize >= 0) args.maxFileSize = Math.floor(maxFileSize);
  return args;
}

// Many files in one call: a promise for each file, settled as its own read_project_file
// call would settle, or to `{ notCarried: true }` for a file that the call's byte budget
// could not carry. A reply that does not answer every file fails them all.
function readFilesAt(root, listed, files, options = {}) {
  if (files.length === 0) return [];
  const args = { ...runArguments(root, listed, options), files: files.map(fileArguments) };
  if (Number.isFinite(options.byteBudget) && options.byteBudget >= 0) args.byteBudget = Math.floor(options.byteBudget);
  const readings = invokeRead('read_project_files', args).then((reply) => {
    if (reply.length !== files.length) {
      throw new Error(`Host reply to read_project_files answers ${reply.length} of ${files.length} files`);
    }
    return reply;
  });
  return files.map(async (_, index) => {
    const reading = (await readings)[index];
    if (isFailedReading(reading)) throw readFailure(reading.error);
    if (isNotCarried(reading)) return { notCarried: true };
    return fromWireBytes(reading);
  });
}

/**
 * A ProjectSource that lists and reads the project at `root` through the host;
 * `readFiles(files)` reads many in one call and gives a promise for each. Once listed,
 * every read names the folder object that the listing reached, and the host refuses it
 * for the run (a failure with `stopsRun`) where `root` no longer leads there. Reads take
 * `{ maxFileSize }`, and `readFiles` also `{ byteBudget }`, the most bytes its reply
 * may carry.
 * @param {string} root sent unchanged with every call
 */
export function createProjectSource(root) {
  const listed = {};
  return {
    listFiles: async () => {
      const listing = await invokeCommand('list_project_files', { root });
      listed.rootIdentity = listing.rootIdentity;
      return listing;
    },
    readFile: async (file, options) =>
      fromWireBytes(await invokeRead('read_project_file', { ...runArguments(root, listed, options), ...fileArguments(file) })),
    readFiles: (files, options) => readFilesAt(root, listed, files, options),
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
