// Project-relative paths: "/"-separated, compared by UTF-16 code units, never touching the disk.
// A backslash is a character of a name, as it is on Linux; only a path that a person typed
// (a settings file's source root) reads it as a separator.

/**
 * Brings a path into project form: one leading "./" and every leading "/" go, runs of
 * "/" collapse, one trailing "/" goes. Dot segments stay as written. A lone "." names the
 * project root itself and so becomes the empty path.
 * @param {unknown} path
 * @returns {string}
 */
export function normalizePath(path) {
  let text = String(path);
  if (isInProjectForm(text)) return text;
  if (text.startsWith("./")) text = text.slice(2);
  text = text.replace(/^\/+/, "").replace(/\/{2,}/g, "/");
  if (text.endsWith("/")) text = text.slice(0, -1);
  return text === "." ? "" : text;
}

/**
 * A typed path in project form, its backslashes read as "/" first (src\gen is src/gen).
 * @param {unknown} path
 * @returns {string}
 */
export function normalizeTypedPath(path) {
  return normalizePath(String(path).replace(/\\/g, "/"));
}

// Most paths already are in project form; telling so is much cheaper than the rewrites.
function isInProjectForm(text) {
  return text !== "." && !text.startsWith("./") && !text.startsWith("/") && !text.endsWith("/")
    && !text.includes("//");
}

/** @param {unknown} path @returns {string} the folder part, empty when there is none */
export function dirName(path) {
  const normalized = normalizePath(path);
  const slash = normalized.lastIndexOf("/");
  return slash < 0 ? "" : normalized.slice(0, slash);
}

/** @param {unknown} path @returns {string} the last segment */
export function baseName(path) {
  const normalized = normalizePath(path);
  return normalized.slice(normalized.lastIndexOf("/") + 1);
}

/**
 * The lower-cased extension of the base name with its dot; empty when the name has no dot
 * or its only dot opens the name (".gitignore").
 * @param {unknown} path
 * @returns {string}
 */
export function extensionOf(path) {
  const name = baseName(path);
  const dot = name.lastIndexOf(".");
  return dot <= 0 ? "" : name.slice(dot).toLowerCase();
}

/**
 * Orders by UTF-16 code units, letter case not folded; a prefix comes first.
 * @param {string} a
 * @param {string} b
 * @returns {-1 | 0 | 1}
 */
export function comparePaths(a, b) {
  if (a === b) return 0;
  return a < b ? -1 : 1;
}

/**
 * Whether a path lies at or below a root, by whole segments; the empty root holds everything.
 * @param {unknown} path
 * @param {unknown} root
 * @returns {boolean}
 */
export function isWithin(path, root) {
  const normalizedRoot = normalizePath(root);
  if (normalizedRoot === "") return true;
  const normalized = normalizePath(path);
  return normalized === normalizedRoot || normalized.startsWith(normalizedRoot + "/");
}
