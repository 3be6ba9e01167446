import { test } from "node:test";
import assert from "node:assert/strict";
import { baseName, comparePaths, dirName, extensionOf, isWithin, normalizePath, normalizeTypedPath } from "../../../web/engine/paths.js";

test("normalizePath brings paths into project form", () => {
  const cases = [
    ["./src//lib/", "src/lib"],
    ["/", ""],
    ["./", ""],
    // a backslash is part of a name
    ["dist\\x.c", "dist\\x.c"],
    ["src\\lib\\", "src\\lib\\"],
    ["./a\\/b\\\\c/", "a\\/b\\\\c"],
    ["///a///b//", "a/b"],
    ["a/./b", "a/./b"],
    ["../a", "../a"],
    ["././a", "./a"],
    ["Src/Main.C", "Src/Main.C"],
    // "." is the project root itself, so a source root written that way selects everything.
    [".", ""],
    ["./.", ""],
    ["/.", ""],
  ];
  for (const [input, expected] of cases) assert.equal(normalizePath(input), expected, input);
});

test("normalizeTypedPath reads backslashes as separators", () => {
  const cases = [
    ["src\\lib\\", "src/lib"],
    ["C:\\work", "C:/work"],
    [".\\src\\\\gen", "src/gen"],
    ["\\", ""],
    ["./src//lib/", "src/lib"],
  ];
  for (const [input, expected] of cases) assert.equal(normalizeTypedPath(input), expected, input);
});

test("dirName, baseName and extensionOf split the normalised path", () => {
  const cases = [
    // path, dirName, baseName, extensionOf
    ["a/b/c.txt", "a/b", "c.txt", ".txt"],
    ["c.txt", "", "c.txt", ".txt"],
    ["dist\\x.c", "", "dist\\x.c", ".c"],
    ["a\\b/c\\d.H", "a\\b", "c\\d.H", ".h"],
    [".gitignore", "", ".gitignore", ""],
    ["Makefile", "", "Makefile", ""],
    ["Dir/Archive.TAR.GZ", "Dir", "Archive.TAR.GZ", ".gz"],
    ["notes.", "", "notes.", "."],
    ["v1.2/README", "v1.2", "README", ""],
    ["a/.env.Local", "a", ".env.Local", ".local"],
  ];
  for (const [path, dir, base, extension] of cases) {
    assert.equal(dirName(path), dir, `dirName ${path}`);
    assert.equal(baseName(path), base, `baseName ${path}`);
    assert.equal(extensionOf(path), extension, `extensionOf ${path}`);
  }
});

test("comparePaths orders by UTF-16 code units", () => {
  const cases = [
    ["Z", "a", -1],
    ["a.c", "a/b", -1],
    ["a", "a/b", -1],
    ["a/b", "a", 1],
    ["\u{1F600}", "\uFF01", -1],
    ["\uFF01", "\u{1F600}", 1],
    ["src/x", "src/x", 0],
    ["B", "b", -1],
  ];
  for (const [a, b, expected] of cases) assert.equal(comparePaths(a, b), expected, `${a} vs ${b}`);
  const sorted = ["b", "a/b", "\uFF01", "a.c", "A", "\u{1F600}", "a"].sort(comparePaths);
  assert.deepEqual(sorted, ["A", "a", "a.c", "a/b", "b", "\u{1F600}", "\uFF01"]);
});

test("isWithin compares whole segments", () => {
  const cases = [
    ["src2/a.c", "src", false],
    ["src", "src", true],
    ["src/a.c", "src", true],
    ["src/lib/b.c", "/src/", true],
    ["anything/at/all", "", true],
    ["anything", ".", true],
    ["Src/a.c", "src", false],
    ["./src/a.c", "src", true],
    ["src\\a.c", "src", false],
    ["src\\x/a.c", "src\\x", true],
    ["sr", "src", false],
    ["src/lib", "src/lib/x", false],
  ];
  for (const [path, root, expected] of cases) assert.equal(isWithin(path, root), expected, `${path} in ${root}`);
});
