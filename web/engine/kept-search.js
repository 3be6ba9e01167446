// A search in one text that keeps its last answer. The scans ask where a delimiter next
// occurs at every step; asked again from a later place in the same text, the search runs
// again only once the place it found lies behind, so each stretch is searched once.

export const newKeptSearch = () => ({ needle: null, from: 0, at: -1 });

/** Drops what `search` found, for a new text. */
export function forgetSearch(search) {
  search.needle = null;
}

/** `text.indexOf(needle, from)`, answered from `search` where that still holds. */
export function keptIndexOf(search, text, needle, from) {
  if (search.needle !== needle || from < search.from || (search.at !== -1 && search.at < from)) {
    search.needle = needle;
    search.at = text.indexOf(needle, from);
  }
  search.from = from;
  return search.at;
}
