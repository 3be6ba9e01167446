// Random and mutated inputs for every profile: the stripper must end, keep lines in order,
// and never produce text that was not on the line it came from.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { languageProfiles } from '../../../web/engine/languages.js';
import { forgetSearch, keptIndexOf, newKeptSearch } from '../../../web/engine/kept-search.js';
import { stripComments } from '../../../web/engine/stripper.js';
import {
  newFailedRegexScan, regexAllowedAfter, regexContextAfter, scanRegexLiteral,
} from '../../../web/engine/stripper-rules.js';
import { seededRandom } from '../seeded-random.js';

const pick = (random, list) => list[Math.floor(random() * list.length)];

const SPECIAL_FRAGMENTS = [
  'R"', 'R"x(', ')x"', ')"', 'r#"', '"#', 'br"', "'a'", "'\\''", "'", '@"', '$@"', '@$"', '""',
  "@'", '"@', "'@", '--[[', ']]', '--[==[', ']==]', '[[', '[=[', ']=]', '<<EOF', '<<-EOF',
  '<<<EOF', "<< 'EOF'", '<<~EOS', 'EOF', '\tEOF', 'EOF;', 'EOS', '=begin', '=end', '=head1',
  '=cut', '__END__', '__DATA__', '%{', '%}', '/', '[', ']', '\\', 'REM ', 'C', 'c', '*', '`',
  'return ', '(', ')', '=', '      *', 'x', 'a1', ' ', ' ', '\t', '\u3000', '\u00a0', '😀', '中',
];
const BREAKS = ['\n', '\n', '\r\n', '\r'];

function fragmentsOf(profile) {
  const own = [
    ...profile.lineComments.map((r) => r.token),
    ...profile.blockComments.flatMap((r) => [r.open, r.close]),
    ...profile.quotes.flatMap((r) => [r.open, r.close]),
  ];
  return [...own, ...own, ...SPECIAL_FRAGMENTS, ...BREAKS];
}

function randomText(random, fragments) {
  const count = Math.floor(random() * 40);
  let text = '';
  for (let i = 0; i < count; i += 1) text += pick(random, fragments);
  return text;
}

function mutate(random, text, fragments) {
  let result = text;
  const edits = 1 + Math.floor(random() * 4);
  for (let i = 0; i < edits; i += 1) {
    const at = Math.floor(random() * (result.length + 1));
    if (random() < 0.6) result = result.slice(0, at) + pick(random, fragments) + result.slice(at);
    else result = result.slice(0, at) + result.slice(at + 1 + Math.floor(random() * 6));
  }
  return result;
}

const SAMPLE = [
  'int main() { /* a */ return 0; } // x',
  's = "it\'s # not // a comment" \\',
  '',
  "x = 'y' + `z` -- q",
  '  # note',
  'r = /a[/]b/g; ; % m',
].join('\n');

function isSubsequence(part, whole) {
  let at = 0;
  for (const ch of part) {
    at = whole.indexOf(ch, at);
    if (at < 0) return false;
    at += 1;
  }
  return true;
}

function checkInvariants(text, profile) {
  const input = text.split(/\r\n|\r|\n/);
  const label = `${profile.id}: ${JSON.stringify(text)}`;
  const kept = stripComments(text, profile);
  assert.ok(kept.lines.length <= input.length, label);
  assert.ok(kept.commentLines + kept.blankLines <= input.length, label);
  let next = 0;
  for (const line of kept.lines) {
    while (next < input.length && !isSubsequence(line, input[next])) next += 1;
    assert.ok(next < input.length, `${label}: ${JSON.stringify(line)} matches no input line`);
    next += 1;
  }
  const all = stripComments(text, profile, { removeBlankLines: false });
  assert.equal(all.lines.length, input.length, label);
  all.lines.forEach((line, i) => assert.ok(isSubsequence(line, input[i]), `${label}: line ${i}`));
}

test('every profile ends on random and mutated input, keeping only text of its own lines', () => {
  const random = seededRandom(20240611);
  for (const profile of languageProfiles) {
    const fragments = fragmentsOf(profile);
    for (let i = 0; i < 150; i += 1) checkInvariants(randomText(random, fragments), profile);
    for (let i = 0; i < 150; i += 1) checkInvariants(mutate(random, SAMPLE, fragments), profile);
  }
});

const randomLine = (random, alphabet, length) => {
  let line = '';
  for (let i = 0; i < length; i += 1) line += pick(random, alphabet);
  return line;
};

test('a literal search that remembers where the last one failed answers as a fresh one', () => {
  const random = seededRandom(20250301);
  const alphabet = ['/', '/', '[', ']', '\\', 'a', ' '];
  for (let i = 0; i < 20000; i += 1) {
    const line = randomLine(random, alphabet, Math.floor(random() * 30));
    const failed = newFailedRegexScan();
    // As the stripper asks: at each "/" from left to right, past the literals found.
    for (let position = 0; position < line.length; position += 1) {
      if (line[position] !== '/') continue;
      const textSoFar = random() < 0.8 ? '' : 'x';
      const expected = scanRegexLiteral(line, position, textSoFar);
      assert.equal(scanRegexLiteral(line, position, textSoFar, failed), expected, `${JSON.stringify(line)} at ${position}`);
      if (expected) position += expected.length - 1;
    }
  }
});

test('what the literal rule keeps of a growing text answers as the whole text', () => {
  const random = seededRandom(20250302);
  const pieces = ['return', 'in', 'of', 'x', 'a1', '_', ' ', '  ', '\t', '\u3000', '', '=', ')', 'typeof',
    'instanceof', 'xreturn', 'new ', ' delete', '(', '.', 'ab cd', '1'];
  for (let i = 0; i < 5000; i += 1) {
    let text = '';
    let context = '';
    for (let k = Math.floor(random() * 12); k > 0; k -= 1) {
      const piece = pick(random, pieces);
      text += piece;
      context = regexContextAfter(context, piece);
      assert.equal(regexAllowedAfter(context), regexAllowedAfter(text), JSON.stringify(text));
    }
  }
});

test('a kept search answers as indexOf, for short and long needles full of near copies', () => {
  const random = seededRandom(20250401);
  const alphabet = ['"', '#', ')', 'a', '='];
  const search = newKeptSearch();
  for (let i = 0; i < 4000; i += 1) {
    // Needles with long borders (")")))"), texts made of pieces of the needle.
    const needle = random() < 0.5
      ? randomLine(random, alphabet, 1 + Math.floor(random() * 10))
      : pick(random, alphabet).repeat(1 + Math.floor(random() * 3)) + randomLine(random, alphabet, 1 + Math.floor(random() * 4));
    let text = '';
    for (let k = Math.floor(random() * 12); k > 0; k -= 1) {
      text += random() < 0.7 ? needle.slice(0, 1 + Math.floor(random() * needle.length)) : pick(random, alphabet);
    }
    // As the stripper asks: forgotten for a new text, then from places that only grow,
    // now and then with another needle in between.
    forgetSearch(search);
    let from = 0;
    while (from <= text.length + 1) {
      const asked = random() < 0.1 ? pick(random, alphabet) : needle;
      assert.equal(keptIndexOf(search, text, asked, from), text.indexOf(asked, from),
        `${JSON.stringify(asked)} in ${JSON.stringify(text)} from ${from}`);
      from += Math.floor(random() * 4);
    }
  }
});
