// Application identity, the options of one run, and the project's .quirewise.json.

import { decodeUtf8Lenient } from "./decoding.js";
import { normalizeTypedPath } from "./paths.js";
import { projectVersion } from "../generated/version.js";

export const appName = "quirewise";

/** @returns {string} */
export function appVersion() {
  return projectVersion;
}

export const settingsFileName = ".quirewise.json";

/**
 * @typedef {object} ExtractionOptions
 * @property {string} sourceRoot
 * @property {string[]} ignorePatterns
 * @property {string[]} filters
 * @property {number} linesToExtract
 * @property {number} linesPerPage
 * @property {"head-tail" | "continuous"} selectionMode
 * @property {boolean} removeComments
 * @property {boolean} removeBlankLines
 * @property {boolean} includeUnknown
 * @property {string} encoding
 * @property {boolean} useGitignore
 * @property {boolean} useDefaultIgnores
 * @property {number} maxFileSizeBytes
 * @property {boolean} headerEnabled
 * @property {string} softwareName
 * @property {string} softwareVersion
 * @property {boolean} pageNumberEnabled
 */

/** @type {Readonly<ExtractionOptions>} */
export const defaultOptions = Object.freeze({
  sourceRoot: "",
  ignorePatterns: Object.freeze([]),
  filters: Object.freeze([]),
  linesToExtract: 3000,
  linesPerPage: 50,
  selectionMode: "head-tail",
  removeComments: true,
  removeBlankLines: true,
  includeUnknown: true,
  encoding: "auto",
  useGitignore: true,
  useDefaultIgnores: true,
  maxFileSizeBytes: 5242880,
  headerEnabled: false,
  softwareName: "",
  softwareVersion: "",
  pageNumberEnabled: false,
});

const optionKeys = Object.freeze(Object.keys(defaultOptions));

/** A settings file that cannot be used; `sourcePath` names the file. */
export class ConfigError extends Error {
  /**
   * @param {string} message
   * @param {string} [sourcePath]
   */
  constructor(message, sourcePath = settingsFileName) {
    super(message);
    this.name = "ConfigError";
    this.sourcePath = sourcePath;
  }
}

// How each option is read from the file, in reading order. `keys` are the accepted spellings;
// "first" reads only the first one present, "each" reads all present ones in order (the last
// one wins). `named` fixes the key a refusal names; otherwise it names the key as written.
const settingsTable = Object.freeze([
  { option: "sourceRoot", keys: ["source_root", "sourceRoot"], form: "first", read: readText, named: "source_root", refusal: " must be a string" },
  { option: "ignorePatterns", keys: ["ignore", "ignorePatterns"], form: "first", read: readTextList, refusal: " must be an array of strings" },
  { option: "filters", keys: ["filters"], form: "first", read: readTextList, refusal: " must be an array of strings" },
  { option: "linesToExtract", keys: ["lines_to_extract", "linesToExtract"], form: "first", read: readLineLimit, refusal: " must be a positive number" },
  { option: "linesPerPage", keys: ["lines_per_page", "linesPerPage"], form: "first", read: readFinitePositive, refusal: " must be a positive number" },
  { option: "selectionMode", keys: ["selection_mode", "selectionMode"], form: "first", read: readSelectionMode, named: "selection_mode", refusal: ' must be "head-tail" or "continuous"' },
  { option: "removeComments", keys: ["remove_comments", "removeComments"], form: "each", read: readBoolean, refusal: " must be a boolean" },
  { option: "removeBlankLines", keys: ["remove_blank_lines", "removeBlankLines"], form: "each", read: readBoolean, refusal: " must be a boolean" },
  { option: "includeUnknown", keys: ["include_unknown", "includeUnknown"], form: "each", read: readBoolean, refusal: " must be a boolean" },
  { option: "useGitignore", keys: ["use_gitignore", "useGitignore"], form: "each", read: readBoolean, refusal: " must be a boolean" },
  { option: "useDefaultIgnores", keys: ["use_default_ignores", "useDefaultIgnores"], form: "each", read: readBoolean, refusal: " must be a boolean" },
  { option: "encoding", keys: ["encoding"], form: "first", read: readText, refusal: " must be a string" },
  { option: "maxFileSizeBytes", keys: ["max_file_size", "maxFileSizeBytes"], form: "first", read: readFinitePositive, refusal: " must be a positive number" },
  { option: "softwareName", keys: ["software_name", "softwareName"], form: "first", read: readText, named: "software_name", refusal: " must be a string" },
  { option: "softwareVersion", keys: ["software_version", "softwareVersion"], form: "first", read: readText, named: "software_version", refusal: " must be a string" },
  { option: "headerEnabled", keys: ["enabled_header", "headerEnabled"], form: "each", read: readBoolean, refusal: " must be a boolean" },
  { option: "pageNumberEnabled", keys: ["enabled_page_number", "pageNumberEnabled"], form: "each", read: readBoolean, refusal: " must be a boolean" },
]);

// Readers give `refused` when the value is unusable.
const refused = Symbol("refused");

function readText(value) {
  return typeof value === "string" ? value : refused;
}

function readTextList(value) {
  return Array.isArray(value) && value.every((entry) => typeof entry === "string") ? [...value] : refused;
}

function readBoolean(value) {
  return typeof value === "boolean" ? value : refused;
}

function readSelectionMode(value) {
  return value === "head-tail" || value === "continuous" ? value : refused;
}

/**
 * Reads a count the way JavaScript reads a value as a number, plus "Inf"/"inf" for infinity.
 * A value that cannot even be turned into a primitive reads as no number rather than throwing.
 * @param {unknown} value
 * @returns {number}
 */
function numberOf(value) {
  if (value === "Inf" || value === "inf") return Infinity;
  try {
    return Number(value);
  } catch {
    return NaN;
  }
}

function readLineLimit(value) {
  const number = numberOf(value);
  return number === Infinity || (Number.isFinite(number) && number > 0) ? number : refused;
}

function readFinitePositive(value) {
  const number = numberOf(value);
  return Number.isFinite(number) && number > 0 ? number : refused;
}

function isGiven(record, key) {
  return Object.hasOwn(record, key) && record[key] !== null && record[key] !== undefined;
}

/**
 * Reads the settings file's text into the options it gives.
 * @param {string} text
 * @param {string} [sourcePath]
 * @returns {Partial<ExtractionOptions>}
 */
export function parseSettings(text, sourcePath = settingsFileName) {
  let value;
  try {
    value = JSON.parse(text);
  } catch (error) {
    throw new ConfigError("Invalid JSON: " + error.message, sourcePath);
  }
  if (value === null || typeof value !== "object" || Array.isArray(value)) {
    throw new ConfigError("Configuration must be a JSON object", sourcePath);
  }

  const settings = {};
  for (const entry of settingsTable) {
    const present = entry.keys.filter((key) => isGiven(value, key));
    const readKeys = entry.form === "first" ? present.slice(0, 1) : present;
    for (const key of readKeys) {
      const result = entry.read(value[key]);
      if (result === refused) {
        throw new ConfigError((entry.named ?? key) + entry.refusal, sourcePath);
      }
      settings[entry.option] = entry.option === "sourceRoot" ? normalizeTypedPath(result) : result;
    }
  }
  return settings;
}

/**
 * Finds and reads .quirewise.json in the project root. A file larger than the default size
 * limit is refused by its listed size, unread: the file cannot be trusted to raise the
 * limit itself, and a real one is a few hundred bytes. A caller that has listed the
 * project already passes its `listing`, and the source is not asked again.
 * @param {{ listFiles(): Promise<{ files: { path: string, size: number }[] }>, readFile(file: object): Promise<Uint8Array | string> }} source
 * @param {{ listing?: { files: { path: string, size: number }[] } }} [options]
 * @returns {Promise<{ found: boolean, path: string | null, config: Partial<ExtractionOptions> }>}
 */
export async function loadSettings(source, options = {}) {
  const listing = options?.listing ?? (await source.listFiles());
  const file = listing.files.find((entry) => entry.path === settingsFileName);
  if (!file) return { found: false, path: null, config: {} };
  const limit = defaultOptions.maxFileSizeBytes;
  if (file.size > limit) {
    throw new ConfigError(`Settings file ${file.path} is ${file.size} bytes, larger than ${limit} bytes`, file.path);
  }
  const bytes = await source.readFile(file, { maxFileSize: limit });
  return { found: true, path: file.path, config: parseSettings(decodeUtf8Lenient(bytes), file.path) };
}

function copyValue(value) {
  return Array.isArray(value) ? [...value] : value;
}

/**
 * Defaults, then the settings file, then the caller's overrides; null and absent keys leave
 * the value so far. Returns a new record and leaves its arguments untouched.
 * @param {Partial<ExtractionOptions>} [defaults]
 * @param {Partial<ExtractionOptions>} [settings]
 * @param {Partial<ExtractionOptions>} [overrides]
 * @returns {ExtractionOptions}
 */
export function mergeOptions(defaults = defaultOptions, settings = {}, overrides = {}) {
  const merged = {};
  for (const [key, value] of Object.entries(defaults ?? defaultOptions)) merged[key] = copyValue(value);
  for (const layer of [settings ?? {}, overrides ?? {}]) {
    for (const key of optionKeys) {
      if (isGiven(layer, key)) merged[key] = copyValue(layer[key]);
    }
  }
  merged.sourceRoot = normalizeTypedPath(merged.sourceRoot ?? "");
  return /** @type {ExtractionOptions} */ (merged);
}
