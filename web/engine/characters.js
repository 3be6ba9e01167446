// Character classes the engine shares: its own white-space set (fixed, so that a newer
// Unicode table in the script engine cannot change what counts as blank) and ASCII word
// characters.

/** The white-space set as the inside of a regular-expression character class. */
export const WHITE_SPACE_CLASS = '\\t-\\r \\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000\\ufeff';
const LEADING = new RegExp(`^[${WHITE_SPACE_CLASS}]+`);
const TRAILING = new RegExp(`[${WHITE_SPACE_CLASS}]+$`);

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

/** Empty, or white space only. */
export function isBlank(text) {
  for (let index = text.length - 1; index >= 0; index -= 1) {
    if (!isWhiteSpaceCode(text.charCodeAt(index))) return false;
  }
  return true;
}

export function trimWhiteSpace(text) {
  return text.replace(LEADING, '').replace(TRAILING, '');
}
