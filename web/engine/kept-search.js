// A search in one text that keeps its last answer. The scans ask where a delimiter next
// occurs at every step; asked again from a later place in the same text, the search runs
// again only once the place it found lies behind, so each stretch is searched once.
//
// A needle longer than the delimiters of the profile tables is a closer whose length the
// text chose: a raw string's delimiter, a long bracket's run of `=`. The script engines'
// indexOf can compare most of such a needle at almost every place of a text full of near
// copies of it, so these are looked for with a walk that compares each code unit of the
// text a bounded number of times (a failed comparison goes on from the longest part of the
// needle that it still matched).

// The longest delimiter of the tables, `<!--`; indexOf does at most this many comparisons
// a place for a needle no longer.
const SHORT_NEEDLE = 4;

export const newKeptSearch = () => ({ needle: null, borders: null, known: false, from: 0, at: -1 });

/** Drops what `search` found, for a new text; what it worked out of the needle stays. */
export function forgetSearch(search) {
  search.known = false;
}

/**
 * For each prefix of `needle`, the length of its longest proper prefix that is also a
 * suffix of it: where a comparison that failed after that prefix goes on.
 */
function bordersOf(needle) {
  const borders = new Int32Array(needle.length);
  let matched = 0;
  for (let index = 1; index < needle.length; index += 1) {
    const code = needle.charCodeAt(index);
    while (matched > 0 && code !== needle.charCodeAt(matched)) matched = borders[matched - 1];
    if (code === needle.charCodeAt(matched)) matched += 1;
    borders[index] = matched;
  }
  return borders;
}

/** `text.indexOf(needle, from)` in time linear in the text searched and the needle. */
function linearIndexOf(needle, borders, text, from) {
  const length = needle.length;
  const first = needle[0];
  const end = text.length;
  let matched = 0;
  let index = from;
  for (;;) {
    if (matched === 0) {
      // Nothing matched: the next place to try is the next copy of the first code unit.
      index = text.indexOf(first, index);
      if (index === -1 || end - index < length) return -1;
      matched = 1;
      index += 1;
    } else {
      if (end - index < length - matched) return -1;
      const code = text.charCodeAt(index);
      while (matched > 0 && code !== needle.charCodeAt(matched)) matched = borders[matched - 1];
      if (code === needle.charCodeAt(matched)) matched += 1;
      index += 1;
    }
    if (matched === length) return index - length;
  }
}

function indexOfNeedle(search, text, needle, from) {
  if (needle.length <= SHORT_NEEDLE) return text.indexOf(needle, from);
  search.borders ??= bordersOf(needle);
  return linearIndexOf(needle, search.borders, text, from);
}

/** `text.indexOf(needle, from)`, answered from `search` where that still holds. */
export function keptIndexOf(search, text, needle, from) {
  if (search.needle !== needle) {
    search.needle = needle;
    search.borders = null;
    search.known = false;
  }
  if (!search.known || from < search.from || (search.at !== -1 && search.at < from)) {
    search.at = indexOfNeedle(search, text, needle, from);
    search.known = true;
  }
  search.from = from;
  return search.at;
}
