// The text a failure shows: an Error's message, anything else thrown as a string.

/** @param {unknown} failure */
export function messageOf(failure) {
  return failure instanceof Error ? failure.message : String(failure);
}
