// Project scan and the layered ignore rules: built-in list, .gitignore files, explicit patterns.

import ignore from "ignore";
import { binaryExtensions, decodeUtf8Lenient } from "./decoding.js";
import { comparePaths, dirName, isWithin, normalizePath } from "./paths.js";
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
  const root = normalizePath(options?.sourceRoot ?? "");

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

function matcherOf(patternText) {
  return ignore().add(patternText);
}

function depthOf(dir) {
  return dir.split("/").filter((segment) => segment !== "").length;
}

/**
 * Reads each .gitignore file among the given files, one after another, into a layer;
 * an unreadable one is reported and left out.
 */
async function readGitignoreLayers(source, files, report) {
  const gitignoreFiles = files
    .filter((file) => file.name === ".gitignore")
    .sort((a, b) => comparePaths(a.path, b.path));
  const layers = [];
  for (const file of gitignoreFiles) {
    try {
      const bytes = await source.readFile(file);
      layers.push({ dir: dirName(file.path), file: file.path, matcher: matcherOf(decodeUtf8Lenient(bytes)) });
    } catch (error) {
      report?.warn("Could not read " + file.path + ": " + messageOf(error), file.path);
    }
  }
  return layers.sort((a, b) => depthOf(a.dir) - depthOf(b.dir) || comparePaths(a.dir, b.dir));
}

const notIgnored = Object.freeze({ ignored: false, reason: "" });

/** Folds one matcher's answer into the decision so far: a match overrules, no match leaves it. */
function overrule(decision, answer, reasonFor) {
  if (answer.ignored) return { ignored: true, reason: reasonFor(answer.rule.pattern) };
  if (answer.unignored) return notIgnored;
  return decision;
}

/**
 * Builds the run's ignore test from the built-in list, the project's .gitignore files and the
 * explicit patterns, each later layer able to overrule the earlier ones.
 * @param {{ readFile(file: object): Promise<Uint8Array> }} source
 * @param {{ path: string, name: string }[]} files
 * @param {{ useGitignore?: boolean, useDefaultIgnores?: boolean, ignorePatterns?: string[] | null, report?: { warn(message: string, path: string): void } }} [options]
 * @returns {Promise<{ test(path: string, options?: { isDirectory?: boolean }): IgnoreDecision, gitignoreCount: number }>}
 */
export async function buildIgnoreMatcher(source, files, options = {}) {
  const patterns = options?.ignorePatterns ?? [];
  const builtIn = options?.useDefaultIgnores === false ? null : matcherOf(defaultIgnorePatterns.join("\n"));
  const explicit = patterns.length > 0 ? matcherOf(patterns.join("\n")) : null;
  const layers = options?.useGitignore === false ? [] : await readGitignoreLayers(source, files, options?.report);

  function decide(path, isDirectory) {
    if (path.split("/").includes(".git")) return { ignored: true, reason: "git metadata" };
    const suffix = isDirectory ? "/" : "";
    let decision = notIgnored;
    if (builtIn) {
      decision = overrule(decision, builtIn.test(path + suffix), (pattern) => "built-in ignore (" + pattern + ")");
    }
    for (const layer of layers) {
      if (layer.dir !== "" && !path.startsWith(layer.dir + "/")) continue;
      const relative = layer.dir === "" ? path : path.slice(layer.dir.length + 1);
      decision = overrule(decision, layer.matcher.test(relative + suffix), (pattern) => layer.file + ": " + pattern);
    }
    if (explicit) {
      decision = overrule(decision, explicit.test(path + suffix), (pattern) => "explicit ignore (" + pattern + ")");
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
      // The matchers refuse paths that are not plainly relative (a name "..\\x" normalises to
      // "../x"); one such file must not stop the run, so it is left out with the matcher's words.
      return { ignored: true, reason: "path cannot be tested against ignore patterns: " + messageOf(error) };
    }
  }

  return { test, gitignoreCount: layers.length };
}
