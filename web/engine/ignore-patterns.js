// The patterns of one ignore source (the built-in list, a .gitignore file, the run's own
// list) made into one matcher, refusing the patterns that cannot be matched safely: one
// too long, one the script engine cannot compile, and one whose "**" wildcards would make
// testing a deep path take minutes. A refusal stops the run; it names the pattern's
// source and line.

import ignore from "ignore";
import { messageOf } from "./failure-message.js";

/** A pattern that cannot be used: `origin` is its file (or `ignore`), `line` its line. */
export class IgnorePatternError extends Error {
  constructor(message, origin, line) {
    super(message);
    this.name = "IgnorePatternError";
    this.origin = origin;
    this.line = line;
  }
}

// Longer than any path Linux can name (PATH_MAX), and far below the size at which the
// script engines refuse the regular expression such a pattern becomes.
const longestPattern = 4096;

// The matcher tries the ways of laying a path's names across a pattern's "**" wildcards one
// after another, up to a few hundred nanoseconds each in the web view: for w wildcards and a
// path of n names, up to C(n, w) ways, and C(n + 1, w + 1) for the path and all its folders
// together. A path that would take more than this many is refused with the pattern.
const mostWays = 1e6;

const shownLength = 60;

function shown(pattern) {
  return JSON.stringify(pattern.length > shownLength ? pattern.slice(0, shownLength) + "…" : pattern);
}

// The pattern a line holds, as the matcher reads it; null for a comment or a blank line.
function patternOf(line) {
  const text = line.charCodeAt(0) === 0xfeff ? line.slice(1) : line;
  if (text.startsWith("#") || /^ *$/.test(text)) return null;
  return text.startsWith("!") ? text.slice(1) : text;
}

/**
 * How many "**" of a pattern stand for any number of folders: each that is a whole
 * segment with another segment after it (a trailing "/**" takes the rest in one step).
 * An escaped character never makes one.
 * @param {string} pattern
 * @returns {number}
 */
function folderWildcards(pattern) {
  if (!pattern.includes("**")) return 0;
  let count = 0;
  let segment = "";
  for (let index = 0; index < pattern.length; index++) {
    const character = pattern[index];
    if (character === "\\") {
      segment += pattern.slice(index, index + 2);
      index++;
    } else if (character === "/") {
      if (segment === "**") count++;
      segment = "";
    } else {
      segment += character;
    }
  }
  return count;
}

/**
 * The most names a path may have for a pattern of `wildcards` folder wildcards; beyond it
 * testing the path and its folders could take more than `mostWays` tries.
 * @param {number} wildcards
 * @returns {number}
 */
function deepestPathFor(wildcards) {
  if (wildcards < 2) return Infinity;
  // ways = C(names + 1, wildcards + 1), grown one name at a time from names = wildcards.
  let names = wildcards;
  let ways = 1;
  for (;;) {
    const next = (ways * (names + 2)) / (names + 1 - wildcards);
    if (next > mostWays) return names;
    ways = next;
    names++;
  }
}

function refusal(origin, line, pattern, problem) {
  return new IgnorePatternError(`${origin}, line ${line}: ignore pattern ${shown(pattern)} ${problem}`, origin, line);
}

// A matcher of the one pattern, compiled now rather than at the first path it is asked about.
function compiledPattern(line, origin, number) {
  if (line.length > longestPattern) {
    throw refusal(origin, number, line, `is ${line.length} characters long, longer than ${longestPattern}`);
  }
  try {
    const single = ignore().add(line);
    single.test("x");
    return single;
  } catch (error) {
    throw refusal(origin, number, line, "cannot be compiled: " + messageOf(error));
  }
}

/**
 * One matcher for the patterns of a text, one a line (LF or CR LF), as node-ignore reads
 * them. `deepestPath` is the most names a path asked about may have; `refuse(path, names)`
 * gives the refusal of a path with more, naming the first pattern that cannot take it.
 * @param {string} text
 * @param {string} origin the source's name in a refusal: its file, or "ignore"
 * @returns {{ matcher: object, deepestPath: number, refuse(path: string, names: number): IgnorePatternError }}
 */
export function compileIgnorePatterns(text, origin) {
  const matcher = ignore();
  const limited = [];
  text.split(/\r?\n/).forEach((line, index) => {
    const pattern = patternOf(line);
    if (pattern === null) return;
    matcher.add(compiledPattern(line, origin, index + 1));
    const wildcards = folderWildcards(pattern);
    if (wildcards >= 2) limited.push({ line, number: index + 1, wildcards, deepest: deepestPathFor(wildcards) });
  });
  const deepestPath = Math.min(Infinity, ...limited.map((entry) => entry.deepest));
  return {
    matcher,
    deepestPath,
    refuse(path, names) {
      const { line, number, wildcards } = limited.find((entry) => entry.deepest < names);
      return refusal(origin, number, line, `has ${wildcards} "**" wildcards, too many to test against ${shown(path)} (${names} names)`);
    },
  };
}
