import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, readFile, rm, truncate, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  ConfigError, appName, appVersion, defaultOptions, loadSettings, mergeOptions, parseSettings,
} from "../../../web/engine/settings.js";
import { createFsProjectSource } from "../../support/fs-project-source.js";
import { projectVersion } from "../../../tools/project-version.mjs";

const encoder = new TextEncoder();

/** A project source over an in-memory listing of path → text or bytes, each listed with `size`. */
function memorySource(entries, size = 0) {
  const files = Object.keys(entries).map((path) => ({
    path,
    name: path.slice(path.lastIndexOf("/") + 1),
    extension: "",
    size,
  }));
  const reads = [];
  return {
    reads,
    async listFiles() {
      return { files, errors: [{ path: ".quirewise.json", message: "ignored", kind: "readdir" }] };
    },
    async readFile(file) {
      reads.push(file.path);
      const content = entries[file.path];
      return typeof content === "string" ? encoder.encode(content) : content;
    },
  };
}

function refusal(text) {
  try {
    parseSettings(text, "cfg/.quirewise.json");
  } catch (error) {
    assert.ok(error instanceof ConfigError, `${text} threw ${error}`);
    assert.equal(error.name, "ConfigError");
    assert.equal(error.sourcePath, "cfg/.quirewise.json");
    return error.message;
  }
  assert.fail(`${text} was accepted`);
}

test("identity and defaults", async () => {
  assert.equal(appName, "quirewise");
  assert.equal(appVersion(), await projectVersion());
  assert.deepEqual(Object.keys(defaultOptions), [
    "sourceRoot", "ignorePatterns", "filters", "linesToExtract", "linesPerPage", "selectionMode",
    "removeComments", "removeBlankLines", "includeUnknown", "encoding", "useGitignore",
    "useDefaultIgnores", "maxFileSizeBytes", "headerEnabled", "softwareName", "softwareVersion",
    "pageNumberEnabled",
  ]);
  assert.deepEqual({ ...defaultOptions, ignorePatterns: [...defaultOptions.ignorePatterns], filters: [...defaultOptions.filters] }, {
    sourceRoot: "", ignorePatterns: [], filters: [], linesToExtract: 3000, linesPerPage: 50,
    selectionMode: "head-tail", removeComments: true, removeBlankLines: true, includeUnknown: true,
    encoding: "auto", useGitignore: true, useDefaultIgnores: true, maxFileSizeBytes: 5242880,
    headerEnabled: false, softwareName: "", softwareVersion: "", pageNumberEnabled: false,
  });
  assert.ok(Object.isFrozen(defaultOptions) && Object.isFrozen(defaultOptions.ignorePatterns));
});

test("npm's package and its lock carry the version that CMake's project() gives", async () => {
  const read = async (name) => JSON.parse(await readFile(new URL(`../../../${name}`, import.meta.url), "utf8"));
  const [version, npmPackage, lock] = await Promise.all([projectVersion(), read("package.json"), read("package-lock.json")]);
  assert.match(version, /^\d+\.\d+\.\d+$/);
  assert.deepEqual([npmPackage.version, lock.version, lock.packages[""].version], [version, version, version]);
});

test("settings values that are accepted", () => {
  const cases = [
    ["{}", {}],
    ['{"source_root": "./src//lib/", "sourceRoot": 7}', { sourceRoot: "src/lib" }],
    ['{"sourceRoot": "a\\\\b"}', { sourceRoot: "a/b" }],
    ['{"source_root": null, "sourceRoot": "x"}', { sourceRoot: "x" }],
    ['{"ignore": null, "ignorePatterns": ["*.c", ""]}', { ignorePatterns: ["*.c", ""] }],
    ['{"ignore": [], "ignorePatterns": 5}', { ignorePatterns: [] }],
    ['{"filters": [".C", "makefile"]}', { filters: [".C", "makefile"] }],
    ['{"remove_comments": false, "removeComments": true}', { removeComments: true }],
    ['{"remove_comments": true, "removeComments": false}', { removeComments: false }],
    ['{"removeBlankLines": false, "include_unknown": false, "use_gitignore": false, "useDefaultIgnores": false}',
      { removeBlankLines: false, includeUnknown: false, useGitignore: false, useDefaultIgnores: false }],
    ['{"enabled_header": true, "enabled_page_number": true}', { headerEnabled: true, pageNumberEnabled: true }],
    ['{"headerEnabled": true, "pageNumberEnabled": false}', { headerEnabled: true, pageNumberEnabled: false }],
    ['{"selection_mode": "continuous", "selectionMode": 1}', { selectionMode: "continuous" }],
    ['{"encoding": " GBK "}', { encoding: " GBK " }],
    ['{"software_name": "  名称 ", "softwareVersion": ""}', { softwareName: "  名称 ", softwareVersion: "" }],
    ['{"unknown_key": 5, "linesPerPage": 40}', { linesPerPage: 40 }],
  ];
  for (const [text, expected] of cases) assert.deepEqual(parseSettings(text), expected, text);
});

test("the numbers rule", () => {
  const accepted = [
    // value as JSON, line count read
    ['"Inf"', Infinity], ['"inf"', Infinity], ['"Infinity"', Infinity], ['"+Infinity"', Infinity],
    ['" \\n\\u00a0\\ufeff\\u3000 12 \\t"', 12], ['"1e3"', 1000], ['"0x1F"', 31], ['"0O17"', 15],
    ['"0b101"', 5], ['"2.5"', 2.5], ['".5"', 0.5], ['"5."', 5], ['"+7"', 7],
    ["2.5", 2.5], ["1e400", Infinity], ["true", 1], ['["9"]', 9], ['[" 8 "]', 8], ["[[6]]", 6],
  ];
  for (const [json, expected] of accepted) {
    assert.equal(parseSettings(`{"lines_to_extract": ${json}}`).linesToExtract, expected, json);
  }
  const refusedLineCounts = [
    '""', '"  "', '"INF"', '"Inf "', '"-Infinity"', '"0"', '"-3"', '"12px"', '"0x-1"', '"1_000"',
    "0", "-1", "false", "[]", '["Inf"]', "[1, 2]", "{}", '{"toString": 1}', '[{"toString": 1}]', "[null]",
  ];
  for (const json of refusedLineCounts) {
    assert.equal(refusal(`{"lines_to_extract": ${json}}`), "lines_to_extract must be a positive number", json);
  }
  // Infinity stands only for the line count.
  for (const json of ['"Inf"', '"Infinity"', "1e400"]) {
    assert.equal(refusal(`{"lines_per_page": ${json}}`), "lines_per_page must be a positive number", json);
    assert.equal(refusal(`{"max_file_size": ${json}}`), "max_file_size must be a positive number", json);
  }
  const settings = parseSettings('{"max_file_size": "2.5e3", "lines_per_page": 2.5}');
  assert.deepEqual(settings, { linesPerPage: 2.5, maxFileSizeBytes: 2500 });
});

test("every refusal names its key", () => {
  const cases = [
    ["{", /^Invalid JSON: ./],
    ["", /^Invalid JSON: ./],
    ['{"a": 1,}', /^Invalid JSON: ./],
    ["[]", "Configuration must be a JSON object"],
    ["null", "Configuration must be a JSON object"],
    ['"text"', "Configuration must be a JSON object"],
    ["3", "Configuration must be a JSON object"],
    ["true", "Configuration must be a JSON object"],
    ['{"sourceRoot": 3}', "source_root must be a string"],
    ['{"source_root": ["src"]}', "source_root must be a string"],
    ['{"ignore": ["a", 1], "ignorePatterns": ["b"]}', "ignore must be an array of strings"],
    ['{"ignorePatterns": "a"}', "ignorePatterns must be an array of strings"],
    ['{"filters": {"0": ".c"}}', "filters must be an array of strings"],
    ['{"linesToExtract": 0}', "linesToExtract must be a positive number"],
    ['{"lines_per_page": "Inf"}', "lines_per_page must be a positive number"],
    ['{"linesPerPage": -50}', "linesPerPage must be a positive number"],
    ['{"selectionMode": "head"}', 'selection_mode must be "head-tail" or "continuous"'],
    ['{"remove_comments": "no", "removeComments": true}', "remove_comments must be a boolean"],
    ['{"removeComments": 0}', "removeComments must be a boolean"],
    ['{"remove_blank_lines": 1}', "remove_blank_lines must be a boolean"],
    ['{"removeBlankLines": "true"}', "removeBlankLines must be a boolean"],
    ['{"include_unknown": []}', "include_unknown must be a boolean"],
    ['{"includeUnknown": {}}', "includeUnknown must be a boolean"],
    ['{"use_gitignore": "yes"}', "use_gitignore must be a boolean"],
    ['{"useGitignore": 1}', "useGitignore must be a boolean"],
    ['{"use_default_ignores": 0}', "use_default_ignores must be a boolean"],
    ['{"useDefaultIgnores": "false"}', "useDefaultIgnores must be a boolean"],
    ['{"encoding": 8}', "encoding must be a string"],
    ['{"max_file_size": "big"}', "max_file_size must be a positive number"],
    ['{"maxFileSizeBytes": 0}', "maxFileSizeBytes must be a positive number"],
    ['{"softwareName": 1}', "software_name must be a string"],
    ['{"software_version": false}', "software_version must be a string"],
    ['{"softwareVersion": 2}', "software_version must be a string"],
    ['{"enabled_header": "on"}', "enabled_header must be a boolean"],
    ['{"headerEnabled": 1}', "headerEnabled must be a boolean"],
    ['{"enabled_page_number": null, "pageNumberEnabled": "x"}', "pageNumberEnabled must be a boolean"],
    ['{"enabled_page_number": 0}', "enabled_page_number must be a boolean"],
    // The first refusal in reading order wins, not the first in the text.
    ['{"encoding": 1, "lines_to_extract": 0, "filters": [2]}', "filters must be an array of strings"],
  ];
  for (const [text, expected] of cases) {
    const message = refusal(text);
    if (expected instanceof RegExp) assert.match(message, expected, text);
    else assert.equal(message, expected, text);
  }
  assert.equal(new ConfigError("x").sourcePath, ".quirewise.json");
  assert.ok(new ConfigError("x") instanceof Error);
});

test("loadSettings reads only the root's .quirewise.json", async () => {
  const cases = [
    // listing, expected load
    [{ ".quirewise.json": '{"lines_per_page": 40}' }, { found: true, path: ".quirewise.json", config: { linesPerPage: 40 } }],
    [{ "sub/.quirewise.json": '{"lines_per_page": 40}', ".Quirewise.json": "{}" }, { found: false, path: null, config: {} }],
    [{ "a.c": "x" }, { found: false, path: null, config: {} }],
    [{ ".quirewise.json": "\uFEFF{\"ignore\": [\"x\"]}" }, { found: true, path: ".quirewise.json", config: { ignorePatterns: ["x"] } }],
    [{ ".quirewise.json": "\uFEFF\uFEFF{}" }, { found: true, path: ".quirewise.json", config: {} }],
    [{ ".quirewise.json": new Uint8Array([0x7b, 0x22, 0x65, 0x6e, 0x63, 0x6f, 0x64, 0x69, 0x6e, 0x67, 0x22, 0x3a, 0x22, 0xff, 0x22, 0x7d]) },
      { found: true, path: ".quirewise.json", config: { encoding: "\uFFFD" } }],
  ];
  for (const [entries, expected] of cases) {
    assert.deepEqual(await loadSettings(memorySource(entries)), expected, Object.keys(entries).join());
  }
  const sub = memorySource({ "sub/.quirewise.json": "{" });
  await loadSettings(sub);
  assert.deepEqual(sub.reads, []);
});

test("loadSettings failures", async () => {
  await assert.rejects(loadSettings(memorySource({ ".quirewise.json": "\uFEFF\uFEFF\uFEFF{}" })), (error) =>
    error instanceof ConfigError && /^Invalid JSON: /.test(error.message) && error.sourcePath === ".quirewise.json");
  await assert.rejects(loadSettings(memorySource({ ".quirewise.json": new Uint8Array([0xff, 0x7b, 0x7d]) })), /^ConfigError: Invalid JSON: /);
  const hostError = new Error("Access is denied. (os error 5)");
  const refusing = { async listFiles() { return { files: [{ path: ".quirewise.json", name: ".quirewise.json", extension: ".json", size: 2 }], errors: [] }; }, async readFile() { throw hostError; } };
  await assert.rejects(loadSettings(refusing), (error) => error === hostError);
  const unlisted = { async listFiles() { throw hostError; }, async readFile() { assert.fail("read"); } };
  await assert.rejects(loadSettings(unlisted), (error) => error === hostError);
});

test("loadSettings refuses, unread, a settings file larger than the default size limit", async () => {
  const limit = defaultOptions.maxFileSizeBytes;
  const atLimit = memorySource({ ".quirewise.json": "{}" }, limit);
  assert.deepEqual(await loadSettings(atLimit), { found: true, path: ".quirewise.json", config: {} });
  const over = memorySource({ ".quirewise.json": "{}" }, limit + 1);
  await assert.rejects(loadSettings(over), (error) => error instanceof ConfigError
    && error.message === `Settings file .quirewise.json is ${limit + 1} bytes, larger than ${limit} bytes`
    && error.sourcePath === ".quirewise.json");
  assert.deepEqual(over.reads, []);

  // A sparse file of 1 GiB on disk: only its listed size is looked at.
  const root = await mkdtemp(join(tmpdir(), "qw-settings-"));
  try {
    await writeFile(join(root, ".quirewise.json"), "{}");
    await truncate(join(root, ".quirewise.json"), 2 ** 30);
    const disk = createFsProjectSource(root);
    const reads = [];
    const watched = { listFiles: () => disk.listFiles(), readFile: (file) => { reads.push(file.path); return disk.readFile(file); } };
    await assert.rejects(loadSettings(watched), (error) => error instanceof ConfigError
      && error.message === `Settings file .quirewise.json is 1073741824 bytes, larger than ${limit} bytes`);
    assert.deepEqual(reads, []);
  } finally {
    await rm(root, { recursive: true, force: true });
  }
});

test("mergeOptions layers defaults, settings and overrides without touching them", () => {
  const settings = { softwareName: "From file", ignorePatterns: ["a"], sourceRoot: "lib", linesToExtract: 10 };
  const overrides = {
    softwareName: "", filters: [], removeComments: false, linesToExtract: null, sourceRoot: "./src\\x/",
    additionalIgnorePatterns: ["z"], notAnOption: 1,
  };
  const settingsCopy = structuredClone(settings);
  const overridesCopy = structuredClone(overrides);
  const merged = mergeOptions(defaultOptions, settings, overrides);
  assert.deepEqual(merged, {
    ...defaultOptions, ignorePatterns: ["a"], filters: [], softwareName: "", removeComments: false,
    linesToExtract: 10, sourceRoot: "src/x",
  });
  assert.deepEqual(settings, settingsCopy);
  assert.deepEqual(overrides, overridesCopy);
  merged.ignorePatterns.push("b");
  assert.deepEqual(settings.ignorePatterns, ["a"]);

  const fromDefaults = mergeOptions();
  fromDefaults.filters.push(".c");
  assert.deepEqual(defaultOptions.filters, []);
  assert.deepEqual(mergeOptions().filters, []);

  const cases = [
    // settings, overrides, the merged value of softwareName / linesToExtract / sourceRoot
    [{ softwareName: "S" }, { softwareName: null }, { softwareName: "S" }],
    [{ softwareName: "S" }, {}, { softwareName: "S" }],
    [{ softwareName: "S" }, { softwareName: "" }, { softwareName: "" }],
    [{ linesToExtract: 5 }, { linesToExtract: 0 }, { linesToExtract: 0 }],
    [{}, { sourceRoot: "." }, { sourceRoot: "" }],
    [{ sourceRoot: "a" }, { sourceRoot: undefined }, { sourceRoot: "a" }],
  ];
  for (const [fromFile, fromCaller, expected] of cases) {
    const result = mergeOptions(undefined, fromFile, fromCaller);
    for (const [key, value] of Object.entries(expected)) assert.equal(result[key], value, JSON.stringify([fromFile, fromCaller]));
  }
  assert.equal(mergeOptions({ sourceRoot: null }).sourceRoot, "");
});
