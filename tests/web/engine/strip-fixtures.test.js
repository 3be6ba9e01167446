// One small source file per language profile, with the lines it keeps beside it
// (`<name>.kept`) and its comment and blank line counts (strip-fixture-counts.json): each
// language's rules seen, and checked, as a whole file. Each fixture holds a case for every
// rule of its profile, so that a fault in any rule changes what the fixture gives.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { isDeepStrictEqual } from 'node:util';

import { detectLanguage, languageProfiles } from '../../../web/engine/languages.js';
import { stripComments } from '../../../web/engine/stripper.js';

const folder = new URL('./strip-fixtures/', import.meta.url);
const read = (name) => readFileSync(new URL(name, folder), 'utf8');
const expectedCounts = JSON.parse(readFileSync(new URL('./strip-fixture-counts.json', import.meta.url), 'utf8'));

const fixtures = readdirSync(folder).filter((entry) => !entry.endsWith('.kept')).sort()
  .map((name) => {
    const text = read(name);
    return { name, text, profile: detectLanguage(name, text) };
  });

test('every profile keeps the expected lines of its fixture, with its counts', () => {
  for (const { name, text, profile } of fixtures) {
    assert.ok(profile, `${name} has a profile`);
    const expected = read(`${name}.kept`).split('\n').slice(0, -1);
    const { lines, commentLines, blankLines } = stripComments(text, profile);
    assert.deepEqual(lines, expected, name);
    assert.deepEqual({ commentLines, blankLines }, expectedCounts[name], name);
  }
  assert.deepEqual(
    fixtures.map(({ profile }) => profile.id).sort(),
    languageProfiles.map((profile) => profile.id).sort(),
  );
});

const BACKSLASH = '\\';

/** Copies of `list` with the entry at `index` replaced by each of `variants` (null drops it). */
function variantsOf(list, index, variants) {
  return variants.map(([label, variant]) => [
    label,
    variant === null ? list.filter((_, k) => k !== index) : list.map((entry, k) => (k === index ? variant : entry)),
  ]);
}

function quoteFaults(rule) {
  const faults = [
    ['dropped', null],
    [rule.multiline ? 'ending with its line' : 'spanning lines', { ...rule, multiline: !rule.multiline }],
    [rule.escape === BACKSLASH ? 'without escape' : 'with backslash escapes', { ...rule, escape: rule.escape === BACKSLASH ? null : BACKSLASH }],
  ];
  // Where the opener is the closer, a doubled closer inside a string reads the same as a
  // closer and a new opener: whether a rule is doubled shows only where they differ.
  if (rule.open !== rule.close) faults.push([rule.doubled ? 'not doubled' : 'doubled', { ...rule, doubled: !rule.doubled }]);
  if (rule.insideTag) faults.push(['outside tags too', { ...rule, insideTag: false }]);
  return faults;
}

function lineCommentFaults(rule) {
  const faults = [
    ['dropped', null],
    [rule.lineStartOnly ? 'anywhere' : 'at line start only', { ...rule, lineStartOnly: !rule.lineStartOnly }],
  ];
  // At the start of a line only, a token has nothing but white space before it anyway.
  if (!rule.lineStartOnly) {
    faults.push([rule.whitespaceBefore ? 'after anything' : 'after white space only', { ...rule, whitespaceBefore: !rule.whitespaceBefore }]);
  }
  if (rule.notAfter !== null) faults.push(['after anything', { ...rule, notAfter: null }]);
  if (rule.caseInsensitive) faults.push(['case-sensitive', { ...rule, caseInsensitive: false }]);
  if (rule.wordBoundary) faults.push(['before a word', { ...rule, wordBoundary: false }]);
  return faults;
}

const blockCommentFaults = (rule) => [
  ['dropped', null],
  [rule.nested ? 'not nested' : 'nested', { ...rule, nested: !rule.nested }],
];

/** Every profile that differs from `profile` by one fault in one rule, tag or flag. */
function faultyProfiles(profile) {
  const faulty = [];
  const each = (field, faultsOf, describe) => profile[field].forEach((rule, index) => {
    for (const [label, list] of variantsOf(profile[field], index, faultsOf(rule))) {
      faulty.push([`${describe(rule)} ${label}`, { ...profile, [field]: list }]);
    }
  });
  each('quotes', quoteFaults, (rule) => `quote ${rule.open}`);
  each('lineComments', lineCommentFaults, (rule) => `line comment ${rule.token}`);
  each('blockComments', blockCommentFaults, (rule) => `block comment ${rule.open}`);
  if (profile.special !== null) faulty.push([`tag ${profile.special} dropped`, { ...profile, special: null }]);
  for (const flag of ['verbatimQuotes', 'fixedForm']) {
    if (profile[flag]) faulty.push([`${flag} dropped`, { ...profile, [flag]: false }]);
  }
  return faulty;
}

// Faults that no text shows: no comment can stand inside a one-line string in these
// profiles (`json` has no comments, the tokens of `batch` count only at a line's start).
const FAULTS_NO_TEXT_SHOWS = [
  'batch.bat: quote " dropped', 'batch.bat: quote " without escape',
  'json.json: quote " dropped', 'json.json: quote " without escape',
];

test('a fault in any rule, tag or flag of a profile changes what its fixture gives', () => {
  const unseen = [];
  for (const { name, text, profile } of fixtures) {
    const right = stripComments(text, profile);
    for (const [fault, faulty] of faultyProfiles(profile)) {
      if (isDeepStrictEqual(stripComments(text, faulty), right)) unseen.push(`${name}: ${fault}`);
    }
  }
  assert.deepEqual(unseen, FAULTS_NO_TEXT_SHOWS);
});
