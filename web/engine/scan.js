// Project scan and the layered ignore rules: built-in list, .gitignore files, explicit patterns.

import { binaryExtensions, decodeUtf8Lenient } from "./decoding.js";
import { IgnorePatternError, compileIgnorePatterns } from "./ignore-patterns.js";
import { comparePaths, dirName, isWithin, normalizePath, normalizeTypedPath } from "./paths.js";
import { defaultOptions } from "./settings.js";
import { messageOf } from "./failure-message.js";

const writtenIgnorePatterns = [
  ".git/", ".gitignore", ".quirewise.json", ".github/", ".gitlab/", "node_modules/", "bower_components/",
  "vendor/", "Pods/", ".venv/", "venv/", "__pycache__/", ".pytest_cache/", ".mypy_cache/", ".ruff_cache/",
  ".tox/", ".nox/", "dist/", "build/", "out/", "target/", "bin/", "obj/", "coverage/", ".nyc_output/",
  ".next/", ".nuxt/", ".svelte-kit/", ".idea/", ".vscode/", "temp/", ".cache/", ".tmp/", "README*",
  "LICENSE*", "CHANGELOG*", "NOTICE*", "*.md", "*.markdown", "*.rst", "*.adoc", "*.log", "*.json",
  "*.jsonc", "*.json5", "*.yaml", "*.yml", "*.toml", "*.ini", "*.properties", "*.plist", "*.pbxproj",
  "*.xcconfig", "*.csv", "*.tsv", "*.lock", ".env*", ".editorconfig", ".eslintrc*", ".prettierrc*",
  ".gitattributes", ".npmrc", ".nvmrc", ".yarnrc*", "*.meta", "*.scene", "*.prefab", "*.anim", "*.asset",
  "*.fire", "*.unity", "*.min.js", "*.min.css", "*.map",
];

const lockFileNames = [
  "package-lock.json", "pnpm-lock.yaml", "yarn.lock", "composer.lock", "Cargo.lock", "poetry.lock", "Gemfile.lock",
];

/** The built-in ignore list, in the order its first match names the reason. */
export const defaultIgnorePatterns = Object.freeze([
  ...writtenIgnorePatterns,
  ...binaryExtensions.map((extension) => "*" + extension),
  ...lockFileNames,
]);

/**
 * @typedef {{ path: string, reason: string }} FileReason
 * @typedef {{ message: string, path: string }} ExtractionWarning
 * @typedef {{ ignored: boolean, reason: string }} IgnoreDecision
 */

/** An empty record of the files the scan leaves out and the warnings it meets. */
export function createScanReport() {
  /** @type {FileReason[]} */ const ignored = [];
  /** @type {FileReason[]} */ const skipped = [];
  /** @type {ExtractionWarning[]} */ const warnings = [];
  const counts = () => ({ ignored: ignored.length, skipped: skipped.length, warnings: warnings.length });
  const copies = (list) => list.map((entry) => ({ ...entry }));
  return {
    ignored,
    skipped,
    warnings,
    ignore(path, reason = "ignored") {
      ignored.push({ path, reason });
    },
    skip(path, reason = "skipped") {
      skipped.push({ path, reason });
    },
    warn(message, path = "") {
      warnings.push({ message, path });
    },
    counts,
    toJSON() {
      return { ignored: copies(ignored), skipped: copies(skipped), warnings: copies(warnings), counts: counts() };
    },
  };
}

/**
 * Lists the project once (or takes the `listing` already made): listing errors and
 * over-large files become skipped entries, files outside the source root are dropped
 * silently, and the rest come back sorted by path. The listing itself is left as it is.
 * @param {{ listFiles(): Promise<{ files: object[], errors: object[] }> }} source
 * @param {{ maxFileSizeBytes?: number | null, sourceRoot?: string | null, report?: object | null, listing?: { files: object[], errors: object[] } }} [options]
 */
export async function scanProject(source, options = {}) {
  const listing = options?.listing ?? (await source.listFiles());
  const report = options?.report ?? createScanReport();
  const limit = options?.maxFileSizeBytes ?? defaultOptions.maxFileSizeBytes;
  const root = normalizeTypedPath(options?.sourceRoot ?? "");

  for (const error of listing.errors) report.skip(error.path, error.message);

  const files = [];
  for (const file of listing.files) {
    if (!isWithin(file.path, root)) continue;
    if (file.size > limit) {
      report.skip(file.path, "File is larger than " + String(limit) + " bytes");
      continue;
    }
    files.push(file);
  }
  files.sort((a, b) => comparePaths(a.path, b.path));
  return { files, report };
}

function depthOf(dir) {
  return dir.split("/").filter((segment) => segment !== "").length;
}

/**
 * Reads each .gitignore file among the given files, one after another, into a layer;
 * an unreadable one is reported and left out. A layer's patterns are compiled when it is
 * first asked: one below an ignored folder never is, and cannot stop the run.
 */
async function readGitignoreLayers(source, files, report, maxFileSize) {
  const gitignoreFiles = files
    .filter((file) => file.name === ".gitignore")
    .sort((a, b) => comparePaths(a.path, b.path));
  const layers = [];
  for (const file of gitignoreFiles) {
    try {
      const bytes = await source.readFile(file, { maxFileSize });
      const dir = dirName(file.path);
      layers.push({ dir, depth: depthOf(dir), file: file.path, text: decodeUtf8Lenient(bytes), patterns: null });
    } catch (error) {
      // A failure of the whole run (the project folder replaced) is no file's warning.
      if (error?.stopsRun === true) throw error;
      report?.warn("Could not read " + file.path + ": " + messageOf(error), file.path);
    }
  }
  return layers.sort((a, b) => a.depth - b.depth || comparePaths(a.dir, b.dir));
}

const notIgnored = Object.freeze({ ignored: false, reason: "" });

/**
 * One source's answer for `candidate`, which has `names` names and stands for the project
 * path `path`; a path too deep for the source's patterns stops the run.
 */
function ask(patterns, candidate, names, path) {
  if (names > patterns.deepestPath) throw patterns.refuse(path, names);
  return patterns.matcher.test(candidate);
}

/** Folds one matcher's answer into the decision so far: a match overrules, no match leaves it. */
function overrule(decision, answer, reasonFor) {
  if (answer.ignored) return { ignored: true, reason: reasonFor(answer.rule.pattern) };
  if (answer.unignored) return notIgnored;
  return decision;
}

/**
 * Builds the run's ignore test from the built-in list, the project's .gitignore files and the
 * explicit patterns, each later layer able to overrule the earlier ones.
 * @param {{ readFile(file: object, options?: { maxFileSize?: number }): Promise<Uint8Array> }} source
 * @param {{ path: string, name: string }[]} files
 * @param {{ maxFileSizeBytes?: number, useGitignore?: boolean, useDefaultIgnores?: boolean, ignorePatterns?: string[] | null, report?: { warn(message: string, path: string): void } }} [options]
 * @returns {Promise<{ test(path: string, options?: { isDirectory?: boolean }): IgnoreDecision, gitignoreCount: number }>}
 */
export async function buildIgnoreMatcher(source, files, options = {}) {
  const patterns = options?.ignorePatterns ?? [];
  const builtIn = options?.useDefaultIgnores === false ? null : compileIgnorePatterns(defaultIgnorePatterns.join("\n"), "built-in ignore list");
  const explicit = patterns.length > 0 ? compileIgnorePatterns(patterns.join("\n"), "ignore") : null;
  const layers =
    options?.useGitignore === false
      ? []
      : await readGitignoreLayers(source, files, options?.report, options?.maxFileSizeBytes ?? defaultOptions.maxFileSizeBytes);

  function decide(path, isDirectory) {
    const names = path.split("/");
    if (names.includes(".git")) return { ignored: true, reason: "git metadata" };
    const suffix = isDirectory ? "/" : "";
    let decision = notIgnored;
    if (builtIn) {
      decision = overrule(decision, ask(builtIn, path + suffix, names.length, path), (pattern) => "built-in ignore (" + pattern + ")");
    }
    for (const layer of layers) {
      if (layer.dir !== "" && !path.startsWith(layer.dir + "/")) continue;
      const relative = layer.dir === "" ? path : path.slice(layer.dir.length + 1);
      layer.patterns ??= compileIgnorePatterns(layer.text, layer.file);
      decision = overrule(decision, ask(layer.patterns, relative + suffix, names.length - layer.depth, path), (pattern) => layer.file + ": " + pattern);
    }
    if (explicit) {
      decision = overrule(decision, ask(explicit, path + suffix, names.length, path), (pattern) => "explicit ignore (" + pattern + ")");
    }
    return decision;
  }

  // Every file asks about all of its folders again; their answers never change within a run.
  const folderDecisions = new Map();
  function decideFolder(folder) {
    let decision = folderDecisions.get(folder);
    if (!decision) {
      decision = decide(folder, true);
      folderDecisions.set(folder, decision);
    }
    return decision;
  }

  function test(path, testOptions = {}) {
    const normalized = normalizePath(path);
    try {
      for (let slash = normalized.indexOf("/"); slash >= 0; slash = normalized.indexOf("/", slash + 1)) {
        const folder = normalized.slice(0, slash);
        const decision = decideFolder(folder);
        if (decision.ignored) return { ignored: true, reason: "parent " + folder + ": " + decision.reason };
      }
      return decide(normalized, testOptions?.isDirectory === true);
    } catch (error) {
      if (error instanceof IgnorePatternError) throw error;
      // The matchers refuse paths that are not plainly relative ("../x", "./x"); one such
      // file must not stop the run, so it is left out with the matcher's words.
      return { ignored: true, reason: "path cannot be tested against ignore patterns: " + messageOf(error) };
    }
  }

  return { test, gitignoreCount: layers.length };
}
