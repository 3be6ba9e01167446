// One small source file per language profile, with the lines it keeps beside it
// (`<name>.kept`): each language's rules seen, and checked, as a whole file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';

import { detectLanguage, languageProfiles } from '../../../web/engine/languages.js';
import { stripComments } from '../../../web/engine/stripper.js';

const folder = new URL('./strip-fixtures/', import.meta.url);
const read = (name) => readFileSync(new URL(name, folder), 'utf8');

test('every profile keeps the expected lines of its fixture', () => {
  const covered = [];
  for (const name of readdirSync(folder).filter((entry) => !entry.endsWith('.kept')).sort()) {
    const text = read(name);
    const profile = detectLanguage(name, text);
    assert.ok(profile, `${name} has a profile`);
    covered.push(profile.id);
    const expected = read(`${name}.kept`).split('\n').slice(0, -1);
    assert.deepEqual(stripComments(text, profile).lines, expected, name);
  }
  assert.deepEqual(covered.sort(), languageProfiles.map((profile) => profile.id).sort());
});
