// The drawn widths of the print page's code lines, measured with as little layout as
// can show which lines overflow. Laying every line out costs about 0.1 ms a line of
// ASCII and 0.3 ms a line of CJK text in the window, most of the print page's cost.
//
// A line made only of characters that no face shapes with their neighbours (printable
// ASCII from a monospaced face, CJK ideographs, CJK punctuation, full-width forms) is
// as wide as its characters drawn alone, to within the layout's rounding: each such
// character is measured once, and a line is laid out whole only when that sum could
// reach its room or when it holds any other character.

const printableAscii = Array.from({ length: 0x7f - 0x20 }, (_, index) => String.fromCharCode(0x20 + index));
const unshapedLine = /^[\x20-\x7e\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uff01-\uff60\uffe0-\uffe6]*$/;
// One layout unit (1/64 px) in points: how far a character's width alone may sit
// below its share of a line's.
const roundingSlackPt = 0.75 / 64;

function advancesOf(unshapedLines, fontSizePt, measure) {
  const characters = new Set(printableAscii);
  for (const line of unshapedLines) for (const character of line) characters.add(character);
  const listed = [...characters];
  const widths = measure(listed, fontSizePt);
  return new Map(listed.map((character, index) => [character, widths[index]]));
}

function fitsByItsCharacters(line, advances, roomPt) {
  let widthPt = 0;
  for (const character of line) widthPt += advances.get(character) + roundingSlackPt;
  return widthPt <= roomPt;
}

/**
 * The width in points of each line as the page draws it at `fontSizePt`, or 0 where
 * it is certain to fit `roomPt`. `measure(texts, fontSizePt)` lays texts out in the
 * print's fonts.
 * @param {string[]} lines
 * @param {number} fontSizePt
 * @param {number} roomPt
 * @param {(texts: string[], fontSizePt: number) => number[]} measure
 * @returns {number[]}
 */
export function printLineWidths(lines, fontSizePt, roomPt, measure) {
  const unshaped = lines.map((line) => unshapedLine.test(line));
  const advances = advancesOf(lines.filter((_, at) => unshaped[at]), fontSizePt, measure);
  const asciiWidths = printableAscii.map((character) => advances.get(character));
  // A face that spaces ASCII unevenly may kern it: then no ASCII counts as unshaped.
  const monospacedAscii = asciiWidths.every((width) => Math.abs(width - asciiWidths[0]) < 1e-3);
  const measuredAt = [];
  lines.forEach((line, at) => {
    const certain = unshaped[at] && (monospacedAscii || !/[\x20-\x7e]/.test(line));
    if (!(certain && fitsByItsCharacters(line, advances, roomPt))) measuredAt.push(at);
  });
  const widths = new Array(lines.length).fill(0);
  if (measuredAt.length === 0) return widths;
  const measured = measure(measuredAt.map((at) => lines[at]), fontSizePt);
  measuredAt.forEach((at, index) => {
    widths[at] = measured[index];
  });
  return widths;
}
