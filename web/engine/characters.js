// Character classes the engine shares: its own white-space set (fixed, so that a newer
// Unicode table in the script engine cannot change what counts as blank) and ASCII word
// characters.

/** The white-space set as the inside of a regular-expression character class. */
export const WHITE_SPACE_CLASS = '\\t-\\r \\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000\\ufeff';

/**
 * The white-space set less the four characters after which a line starts (LF, CR, U+2028,
 * U+2029), as the inside of a regular-expression character class: white space that stays
 * on its line.
 */
export const LINE_BLANK_CLASS = '\\t\\v\\f \\u00a0\\u1680\\u2000-\\u200a\\u202f\\u205f\\u3000\\ufeff';

/** Whether the UTF-16 code unit `code` is white space. */
export function isWhiteSpaceCode(code) {
  if (code <= 0x20) return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  if (code < 0xa0) return false;
  return code === 0xa0 || code === 0x1680 || (code >= 0x2000 && code <= 0x200a)
    || code === 0x2028 || code === 0x2029 || code === 0x202f || code === 0x205f
    || code === 0x3000 || code === 0xfeff;
}

/** Whether the one-code-unit text `ch` is white space. */
export function isWhiteSpace(ch) {
  return isWhiteSpaceCode(ch.charCodeAt(0));
}

/** An ASCII letter, an ASCII digit or the underscore. */
export function isWordChar(ch) {
  const code = ch.charCodeAt(0);
  return (code >= 0x61 && code <= 0x7a) || (code >= 0x41 && code <= 0x5a)
    || (code >= 0x30 && code <= 0x39) || code === 0x5f;
}

export function isAsciiLetter(ch) {
  const code = ch.charCodeAt(0);
  return (code >= 0x61 && code <= 0x7a) || (code >= 0x41 && code <= 0x5a);
}

/** Index of the last code unit of `text` that is not white space, or -1 when it is blank. */
export function lastNonBlankIndex(text) {
  let index = text.length - 1;
  while (index >= 0 && isWhiteSpaceCode(text.charCodeAt(index))) index -= 1;
  return index;
}

export function trimWhiteSpace(text) {
  let start = 0;
  let end = text.length;
  while (start < end && isWhiteSpaceCode(text.charCodeAt(start))) start += 1;
  while (end > start && isWhiteSpaceCode(text.charCodeAt(end - 1))) end -= 1;
  return start === 0 && end === text.length ? text : text.slice(start, end);
}
