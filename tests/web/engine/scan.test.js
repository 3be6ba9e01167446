import { test } from "node:test";
import assert from "node:assert/strict";
import ignore from "ignore";
import { binaryExtensions } from "../../../web/engine/decoding.js";
import { buildIgnoreMatcher, createScanReport, defaultIgnorePatterns, scanProject } from "../../../web/engine/scan.js";

const encoder = new TextEncoder();

/**
 * A project held in memory: path → file text (or bytes, or an Error that reading throws).
 * `size` defaults to the content's length.
 */
function memoryProject(entries, { errors = [], sizes = {} } = {}) {
  const files = Object.entries(entries).map(([path, content]) => ({
    path,
    name: path.slice(path.lastIndexOf("/") + 1),
    extension: "",
    size: sizes[path] ?? (typeof content === "string" ? encoder.encode(content).length : 0),
  }));
  const reads = [];
  let reading = 0;
  return {
    files,
    reads,
    async listFiles() {
      return { files: files.map((file) => ({ ...file })), errors: errors.map((error) => ({ ...error })) };
    },
    async readFile(file) {
      assert.equal(reading, 0, "two reads at a time");
      reading++;
      reads.push(file.path);
      await new Promise((resolve) => setTimeout(resolve, 1));
      reading--;
      const content = entries[file.path];
      if (content instanceof Error) throw content;
      return typeof content === "string" ? encoder.encode(content) : content;
    },
  };
}

async function matcherFor(entries, options = {}) {
  const project = memoryProject(entries);
  return buildIgnoreMatcher(project, project.files, options);
}

test("the built-in ignore list", () => {
  assert.equal(defaultIgnorePatterns.length, 133);
  assert.deepEqual(defaultIgnorePatterns.slice(0, 6), [".git/", ".gitignore", ".quirewise.json", ".github/", ".gitlab/", "node_modules/"]);
  assert.deepEqual(defaultIgnorePatterns.slice(71, 74), ["*.min.js", "*.min.css", "*.map"]);
  assert.deepEqual(defaultIgnorePatterns.slice(74, 126), binaryExtensions.map((extension) => "*" + extension));
  assert.deepEqual(defaultIgnorePatterns.slice(126), [
    "package-lock.json", "pnpm-lock.yaml", "yarn.lock", "composer.lock", "Cargo.lock", "poetry.lock", "Gemfile.lock",
  ]);
  assert.equal(new Set(defaultIgnorePatterns).size, 133);
  assert.ok(defaultIgnorePatterns.every((pattern) => !pattern.startsWith("!")));
  assert.ok(Object.isFrozen(defaultIgnorePatterns));
});

test("the scan report", () => {
  const report = createScanReport();
  assert.deepEqual(report.counts(), { ignored: 0, skipped: 0, warnings: 0 });
  report.ignore("a");
  report.ignore("b", "why");
  const { skip, warn } = report;
  skip("c");
  warn("careful");
  report.warn("look", "d");
  const json = report.toJSON();
  assert.deepEqual(json, {
    ignored: [{ path: "a", reason: "ignored" }, { path: "b", reason: "why" }],
    skipped: [{ path: "c", reason: "skipped" }],
    warnings: [{ message: "careful", path: "" }, { message: "look", path: "d" }],
    counts: { ignored: 2, skipped: 1, warnings: 2 },
  });
  json.ignored[0].reason = "changed";
  json.skipped.push({ path: "x", reason: "y" });
  assert.equal(report.ignored[0].reason, "ignored");
  assert.equal(report.skipped.length, 1);
  assert.deepEqual(JSON.parse(JSON.stringify(report)), report.toJSON());
});

test("scanProject keeps the files inside the root and within the limit, sorted", async () => {
  const sizes = { "big.c": 5242881, "limit.c": 5242880, "src/big.c": 20, "src/a.c": 10, "src/lib/b.c": 1 };
  const entries = {
    "z.c": "", "big.c": "", "limit.c": "", "src2/c.c": "", "src/lib/b.c": "", "src/big.c": "", "src/a.c": "",
    "src/\uFF01.c": "", "src/\u{1F600}.c": "", "src/B.c": "",
  };
  const errors = [
    { path: "other/locked", message: "Permission denied (os error 13)", kind: "readdir" },
    { path: "src/link", message: "Symbolic link skipped", kind: "symlink" },
  ];
  const project = () => memoryProject(entries, { errors, sizes });
  const listingErrors = [
    { path: "other/locked", reason: "Permission denied (os error 13)" },
    { path: "src/link", reason: "Symbolic link skipped" },
  ];
  const cases = [
    [{}, ["limit.c", "src/B.c", "src/a.c", "src/big.c", "src/lib/b.c", "src/\u{1F600}.c", "src/\uFF01.c", "src2/c.c", "z.c"],
      [...listingErrors, { path: "big.c", reason: "File is larger than 5242880 bytes" }]],
    [{ maxFileSizeBytes: null, sourceRoot: null, report: null }, null,
      [...listingErrors, { path: "big.c", reason: "File is larger than 5242880 bytes" }]],
    [{ sourceRoot: "src" }, ["src/B.c", "src/a.c", "src/big.c", "src/lib/b.c", "src/\u{1F600}.c", "src/\uFF01.c"], listingErrors],
    [{ sourceRoot: "./src/", maxFileSizeBytes: 10.5 }, ["src/B.c", "src/a.c", "src/lib/b.c", "src/\u{1F600}.c", "src/\uFF01.c"],
      [...listingErrors, { path: "src/big.c", reason: "File is larger than 10.5 bytes" }]],
    [{ sourceRoot: "src/lib" }, ["src/lib/b.c"], listingErrors],
    [{ sourceRoot: "." }, null, [...listingErrors, { path: "big.c", reason: "File is larger than 5242880 bytes" }]],
    [{ sourceRoot: "nowhere" }, [], listingErrors],
  ];
  const everything = cases[0][1];
  for (const [options, kept, skipped] of cases) {
    const { files, report } = await scanProject(project(), options);
    assert.deepEqual(files.map((file) => file.path), kept ?? everything, JSON.stringify(options));
    assert.deepEqual(report.skipped, skipped, JSON.stringify(options));
    assert.deepEqual(report.ignored, []);
  }

  const report = createScanReport();
  const result = await scanProject(project(), { report, sourceRoot: "src/lib" });
  assert.equal(result.report, report);
  assert.equal(result.files[0].size, 1);

  const failure = new Error("Project root is not a directory: /x");
  await assert.rejects(scanProject({ async listFiles() { throw failure; } }), (error) => error === failure);
});

test("ignore decisions and their reasons", async () => {
  const cases = [
    // project files (.gitignore texts), options, path, isDirectory, expected decision
    [{}, {}, "src/main.c", false, [false, ""]],
    [{}, {}, ".git", false, [true, "git metadata"]],
    [{}, {}, ".git/HEAD", false, [true, "parent .git: git metadata"]],
    [{}, {}, "sub/.git/objects/x", false, [true, "parent sub/.git: git metadata"]],
    [{}, { useDefaultIgnores: false }, ".git/config", false, [true, "parent .git: git metadata"]],
    [{}, {}, ".GIT/config", false, [true, "parent .GIT: built-in ignore (.git/)"]],
    [{}, { useDefaultIgnores: false }, ".GIT/config", false, [false, ""]],
    [{}, {}, "a.git/x", false, [false, ""]],
    [{}, {}, "package-lock.json", false, [true, "built-in ignore (*.json)"]],
    [{}, {}, "sub/yarn.lock", false, [true, "built-in ignore (*.lock)"]],
    [{}, {}, "README.md", false, [true, "built-in ignore (README*)"]],
    [{}, {}, "Readme.TXT", false, [true, "built-in ignore (README*)"]],
    [{}, {}, "web/Node_Modules/pkg/a.js", false, [true, "parent web/Node_Modules: built-in ignore (node_modules/)"]],
    [{}, {}, ".quirewise.json", false, [true, "built-in ignore (.quirewise.json)"]],
    [{}, {}, "src/.gitignore", false, [true, "built-in ignore (.gitignore)"]],
    [{}, {}, "lib/app.min.js", false, [true, "built-in ignore (*.min.js)"]],
    [{}, {}, "Cargo.lock", false, [true, "built-in ignore (*.lock)"]],
    [{}, {}, "build", true, [true, "built-in ignore (build/)"]],
    [{}, {}, "build", false, [false, ""]],
    // a backslash is part of a name: these are files in the root, not in a folder dist
    [{}, {}, "dist\\x.c", false, [false, ""]],
    [{}, {}, "src\\dist\\x.c", false, [false, ""]],
    [{}, {}, "dist\\", true, [false, ""]],
    [{}, {}, "a\\b/dist/x.c", false, [true, "parent a\\b/dist: built-in ignore (dist/)"]],
    [{ "a\\b/.gitignore": "*.c\n" }, {}, "a\\b/x.c", false, [true, "a\\b/.gitignore: *.c"]],
    [{ "a\\b/.gitignore": "*.c\n" }, {}, "a/b/x.c", false, [false, ""]],
    [{}, { useDefaultIgnores: false }, ".quirewise.json", false, [false, ""]],
    // whatever a .gitignore inside node_modules says, its folder is already gone
    [{ "node_modules/.gitignore": "!*\n" }, {}, "node_modules/a/b.c", false, [true, "parent node_modules: built-in ignore (node_modules/)"]],
    [{ ".gitignore": "!*.json\n" }, {}, "package-lock.json", false, [false, ""]],
    [{ ".gitignore": "!*.json\n" }, {}, ".quirewise.json", false, [false, ""]],
    [{ ".gitignore": "!*.json\n" }, {}, "dist/a.json", false, [true, "parent dist: built-in ignore (dist/)"]],
    [{ ".gitignore": "!build/\n" }, {}, "build", true, [false, ""]],
    [{ ".gitignore": "!build/\n" }, {}, "build/a.c", false, [true, "built-in ignore (build/)"]],
    [{ ".gitignore": "!build/\n", "build/.gitignore": "!*.c\n" }, {}, "build/a.c", false, [false, ""]],
    [{ ".gitignore": "*.c\n" }, {}, "x/a.c", false, [true, ".gitignore: *.c"]],
    [{ ".gitignore": "*.c\n", "x/.gitignore": "!keep.c\n" }, {}, "x/keep.c", false, [false, ""]],
    [{ ".gitignore": "*.c\n", "x/.gitignore": "!keep.c\n" }, {}, "x/other.c", false, [true, ".gitignore: *.c"]],
    [{ ".gitignore": "*.c\n" }, { ignorePatterns: ["!x/a.c"] }, "x/a.c", false, [false, ""]],
    [{ ".gitignore": "*.c\n" }, { useGitignore: false }, "x/a.c", false, [false, ""]],
    // a .gitignore cannot bring back its own folder, nor its content
    [{ "dist/.gitignore": "!*\n" }, {}, "dist/a.c", false, [true, "parent dist: built-in ignore (dist/)"]],
    [{ "gen/.gitignore": "!gen\n!/\n" }, { ignorePatterns: ["gen/"] }, "gen/a.c", false, [true, "parent gen: explicit ignore (gen/)"]],
    // a layer sees paths relative to its folder, and only those below it
    [{ "src/.gitignore": "/gen\n" }, {}, "src/gen/a.c", false, [true, "parent src/gen: src/.gitignore: /gen"]],
    [{ "src/.gitignore": "/gen\n" }, {}, "gen/a.c", false, [false, ""]],
    [{ "src/.gitignore": "/gen\n" }, {}, "src2/gen/a.c", false, [false, ""]],
    [{ "src/.gitignore": "src\n" }, {}, "src/a.c", false, [false, ""]],
    [{ "Src/.gitignore": "*.c\n" }, {}, "src/a.c", false, [false, ""]],
    [{ ".gitignore": "\uFEFF*.c\r\n# note\n\n" }, {}, "a.c", false, [true, ".gitignore: *.c"]],
    [{ ".gitignore": "*.c\n!*.c\n*.c\n" }, {}, "a.c", false, [true, ".gitignore: *.c"]],
    // deeper layers come later whatever their order by path
    [{ "a/b/.gitignore": "!x.c\n", "a/.gitignore": "x.c\n", "a/b/c/.gitignore": "" }, {}, "a/b/x.c", false, [false, ""]],
    [{ "a/b/.gitignore": "x.c\n", "a/.gitignore": "!x.c\n" }, {}, "a/b/x.c", false, [true, "a/b/.gitignore: x.c"]],
    [{ "z/.gitignore": "", ".gitignore": "*.h\n" }, {}, "z/q.h", false, [true, ".gitignore: *.h"]],
    [{}, { ignorePatterns: ["*.c", "main.c"] }, "src/main.c", false, [true, "explicit ignore (*.c)"]],
    [{}, { ignorePatterns: ["/src/"] }, "src/main.c", false, [true, "parent src: explicit ignore (/src/)"]],
    [{}, { ignorePatterns: ["!README.md"] }, "README.md", false, [false, ""]],
    [{}, { ignorePatterns: [], useDefaultIgnores: false }, "README.md", false, [false, ""]],
    [{}, { ignorePatterns: null }, "x.c", false, [false, ""]],
  ];
  for (const [entries, options, path, isDirectory, [ignored, reason]] of cases) {
    const matcher = await matcherFor(entries, options);
    assert.deepEqual(matcher.test(path, { isDirectory }), { ignored, reason }, `${JSON.stringify(entries)} ${JSON.stringify(options)} ${path}`);
  }
});

// Twelve "**" wildcards: a path of more than 21 names is refused, one of 30 would take minutes.
const stalling = "**/a/".repeat(12) + "z";
const deepPath = (folders) => "deep/" + "a/".repeat(folders) + "y.c";
// The first folder of deepPath past the bound, as a refusal shows it.
const refusedFolder = "deep/" + "a/".repeat(20) + "a";

test("a pattern that cannot be matched safely stops the run, naming its source and line", async () => {
  const cases = [
    // project files, options, path asked, origin, line, the message after "<origin>, line <line>: "
    [{ ".gitignore": "*.o\n#" + stalling + "\n" + stalling + "\n" }, {}, deepPath(30), ".gitignore", 3,
      `ignore pattern "${stalling.slice(0, 60)}…" has 12 "**" wildcards, too many to test against "${refusedFolder}" (22 names)`],
    [{ "sub/.gitignore": "x\r\n\r\n" + "**/b/".repeat(3) + "c\r\n" }, {}, "sub/" + "b/".repeat(128) + "y.c", "sub/.gitignore", 3,
      `ignore pattern "**/b/**/b/**/b/c" has 3 "**" wildcards, too many to test against "sub/${"b/".repeat(28)}…" (71 names)`],
    [{ ".gitignore": "\uFEFF!" + stalling + "\n" }, { useDefaultIgnores: false }, deepPath(20), ".gitignore", 1,
      `ignore pattern "!${stalling.slice(0, 59)}…" has 12 "**" wildcards, too many to test against "${deepPath(20)}" (22 names)`],
    [{}, { ignorePatterns: ["*.c", "x\n" + stalling] }, deepPath(30), "ignore", 3,
      `ignore pattern "${stalling.slice(0, 60)}…" has 12 "**" wildcards, too many to test against "${refusedFolder}" (22 names)`],
    [{}, { ignorePatterns: ["*.c", "a".repeat(4_000_000)] }, "x.c", "ignore", 2,
      `ignore pattern "${"a".repeat(60)}…" is 4000000 characters long, longer than 4096`],
    [{ "src/.gitignore": "*.o\n" + "/".repeat(4097) + "\n" }, {}, "src/x.c", "src/.gitignore", 2,
      `ignore pattern "${"/".repeat(60)}…" is 4097 characters long, longer than 4096`],
  ];
  for (const [entries, options, path, origin, line, problem] of cases) {
    const expected = { name: "IgnorePatternError", origin, line, message: `${origin}, line ${line}: ${problem}` };
    await assert.rejects(async () => (await matcherFor(entries, options)).test(path), expected, `${origin} ${line}`);
  }
});

test("patterns within the bounds answer as before, whatever lines stand around them", async () => {
  const cases = [
    // project files, options, path, expected decision
    [{ ".gitignore": stalling + "\n" }, {}, deepPath(19), [false, ""]],
    [{ ".gitignore": stalling + "\n" }, {}, "deep/a/z/" + "a/".repeat(17) + "z", [true, ".gitignore: " + stalling]],
    [{ ".gitignore": "**/a/**/b\n" }, {}, "x/".repeat(170) + "a/b", [true, ".gitignore: **/a/**/b"]],
    [{ ".gitignore": "# " + stalling + "\n#" + "x".repeat(5000) + "\n" + " ".repeat(5000) + "\n*.c\n" }, {}, deepPath(40), [true, ".gitignore: *.c"]],
    [{ ".gitignore": "\\**/a/".repeat(12) + "z\n" }, {}, deepPath(40), [false, ""]],
    [{ ".gitignore": "a/**/**\n" }, {}, "a/" + "b/".repeat(1000) + "c", [true, "parent a/b: .gitignore: a/**/**"]],
    [{}, { ignorePatterns: ["b".repeat(4096)] }, "b".repeat(4096), [true, `explicit ignore (${"b".repeat(4096)})`]],
    // a .gitignore below an ignored folder is never asked, so its patterns stop nothing
    [{ "node_modules/p/.gitignore": stalling + "\n" + "/".repeat(5000) + "\n" }, {}, "node_modules/p/" + deepPath(30),
      [true, "parent node_modules: built-in ignore (node_modules/)"]],
  ];
  for (const [entries, options, path, [ignored, reason]] of cases) {
    const matcher = await matcherFor(entries, options);
    assert.deepEqual(matcher.test(path), { ignored, reason }, path.slice(0, 80));
  }
});

test("paths the pattern library refuses are left out with a reason", async () => {
  const matcher = await matcherFor({ ".gitignore": "*.c\n", "src/.gitignore": "*.h\n" });
  const refusedPaths = ["../x.c", "./././x.c", "src/./x.h", ".", "", "..", "src/../x"];
  for (const path of refusedPaths) {
    const decision = matcher.test(path);
    assert.equal(decision.ignored, true, path);
    assert.match(decision.reason, /^path cannot be tested against ignore patterns: ./, path);
  }
  assert.deepEqual(matcher.test("a..b/x.c"), { ignored: true, reason: ".gitignore: *.c" });
  assert.deepEqual(matcher.test("..\\x.c"), { ignored: true, reason: ".gitignore: *.c" });
  assert.deepEqual(matcher.test("..x"), { ignored: false, reason: "" });
});

test("gitignore files are read one at a time, and a refused one only warns", async () => {
  const refused = new Error("Access is denied. (os error 5)");
  const project = memoryProject({
    "b/.gitignore": "*.b\n",
    ".gitignore": "*.root\n",
    "dist/.gitignore": "*.d\n",
    "a/.gitignore": refused,
    "a/.GITIGNORE": "*.c\n",
    "x.c": "",
  });
  const report = createScanReport();
  const matcher = await buildIgnoreMatcher(project, project.files, { report });
  assert.deepEqual(project.reads, [".gitignore", "a/.gitignore", "b/.gitignore", "dist/.gitignore"]);
  assert.equal(matcher.gitignoreCount, 3);
  assert.deepEqual(report.warnings, [{ message: "Could not read a/.gitignore: Access is denied. (os error 5)", path: "a/.gitignore" }]);
  assert.deepEqual(matcher.test("b/q.b"), { ignored: true, reason: "b/.gitignore: *.b" });
  assert.deepEqual(matcher.test("a/q.c"), { ignored: false, reason: "" });

  const silent = await buildIgnoreMatcher(project, project.files);
  assert.equal(silent.gitignoreCount, 3);

  const off = memoryProject({ ".gitignore": "*.c\n" });
  const offMatcher = await buildIgnoreMatcher(off, off.files, { useGitignore: false, report });
  assert.deepEqual(off.reads, []);
  assert.equal(offMatcher.gitignoreCount, 0);

  // Only the files handed in are looked at: a .gitignore the scan left out gives no layer.
  const rootless = memoryProject({ ".gitignore": "*.c\n", "src/a.c": "" });
  const scan = await scanProject(rootless, { sourceRoot: "src" });
  const scoped = await buildIgnoreMatcher(rootless, scan.files);
  assert.deepEqual(rootless.reads, []);
  assert.deepEqual(scoped.test("src/a.c"), { ignored: false, reason: "" });
});

test("the pattern library names the first deciding pattern", () => {
  // Later releases of the library name the last matching pattern instead; the reasons depend on this.
  const cases = [
    ["*.json\npackage-lock.json\n", "package-lock.json", "*.json"],
    ["a*\n*b\nab\n", "ab", "a*"],
    ["a*\n!ab\n*b\nab\n", "ab", "*b"],
    ["build/\n*.c\n", "build/x.c", "build/"],
  ];
  for (const [patterns, path, pattern] of cases) {
    const answer = ignore().add(patterns).test(path);
    assert.equal(answer.ignored, true, path);
    assert.equal(answer.rule.pattern, pattern, path);
  }
});
