// The ignore rules against git itself: for one pattern layer, git check-ignore and the
// matcher must agree on which files are ignored. Lower-case names and patterns only, because
// git matches letter case exactly here while the matcher folds it. A backslash is part of
// a name to both.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { buildIgnoreMatcher } from "../../../web/engine/scan.js";
import { seededRandom } from "../seeded-random.js";

const patternPool = [
  "*.log", "*.tmp", "build/", "/build", "doc/", "doc/*.txt", "/root.txt", "**/cache", "cache/", "a/**/z.c",
  "src/gen", "!keep.log", "!build/", "!src/", "*.c", "!main.c", "x?.c", "[ab].h", "lib/*", "!lib/keep.c",
  "**/tests/*.c", "deep/**", "*/mid.c", "name", "name/", "!name", "\\#hash", "#hash", "", "*.txt", "!*.txt",
  "foo/bar/", "**/foo", "a.c", "/a.c", "b/", "!b/c/", "a/b", "*", "!*.h", "gen/", "/src/", "tests", "!tests/",
  "dist/", "dist\\\\x.c", "*\\\\*", "a\\\\b/",
];
const folders = ["", "src/", "src/gen/", "build/", "doc/", "lib/", "a/b/", "a/b/c/", "deep/x/", "cache/", "tests/",
  "src/tests/", "foo/bar/", "name/", "keep/", "sub/", "sub/build/", "sub/a/b/", "a\\b/", "sub/a\\b/"];
const fileNames = ["a.c", "main.c", "keep.log", "x.log", "root.txt", "note.txt", "z.c", "xy.c", "a.h", "c.h", "mid.c",
  "keep.c", "#hash", "b.tmp", "dist\\x.c"];

function pick(random, list, count) {
  const copy = [...list];
  const chosen = [];
  while (chosen.length < count && copy.length > 0) chosen.push(copy.splice(Math.floor(random() * copy.length), 1)[0]);
  return chosen;
}

function gitIgnored(root, paths) {
  // NUL-separated both ways, so that git neither unquotes nor quotes a name with a backslash.
  const result = spawnSync("git", ["-c", "core.excludesFile=", "-c", "core.ignoreCase=false", "check-ignore", "--no-index", "-z", "--stdin"], {
    cwd: root,
    input: paths.join("\0") + "\0",
    encoding: "utf8",
  });
  assert.ok(result.status === 0 || result.status === 1, result.stderr);
  return new Set(result.stdout.split("\0").filter((line) => line !== ""));
}

function project(paths, gitignorePath, patterns) {
  const files = [...paths, gitignorePath].map((path) => ({ path, name: path.slice(path.lastIndexOf("/") + 1), extension: "", size: 1 }));
  return {
    files,
    async listFiles() { return { files, errors: [] }; },
    async readFile(file) {
      assert.equal(file.path, gitignorePath);
      return new TextEncoder().encode(patterns.join("\n") + "\n");
    },
  };
}

test("single pattern layers agree with git check-ignore", async (t) => {
  const probe = spawnSync("git", ["--version"]);
  if (probe.status !== 0) {
    t.skip("git is not installed");
    return;
  }
  const random = seededRandom(20261216);
  const allPaths = folders.flatMap((folder) => fileNames.map((name) => folder + name));
  for (let trial = 0; trial < 60; trial++) {
    const patterns = pick(random, patternPool, 2 + Math.floor(random() * 7));
    const layerFolder = random() < 0.3 ? "sub/" : "";
    const paths = pick(random, allPaths, 60).sort();
    const root = mkdtempSync(join(tmpdir(), "qw-oracle-"));
    try {
      spawnSync("git", ["init", "-q"], { cwd: root });
      for (const path of paths) {
        mkdirSync(dirname(join(root, path)), { recursive: true });
        writeFileSync(join(root, path), "x");
      }
      mkdirSync(join(root, layerFolder), { recursive: true });
      writeFileSync(join(root, layerFolder, ".gitignore"), patterns.join("\n") + "\n");
      const expected = gitIgnored(root, paths);

      const source = project(paths, layerFolder + ".gitignore", patterns);
      const layered = await buildIgnoreMatcher(source, source.files, { useDefaultIgnores: false });
      const explicit = await buildIgnoreMatcher(source, [], { useDefaultIgnores: false, ignorePatterns: patterns });
      for (const path of paths) {
        const label = `patterns ${JSON.stringify(patterns)} in ${layerFolder || "the root"}, ${path}`;
        assert.equal(layered.test(path).ignored, expected.has(path), label);
        if (layerFolder === "") assert.equal(explicit.test(path).ignored, expected.has(path), "explicit " + label);
      }
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
  }
});
