// What the installed faces draw for the Word document, as data for the width rule:
// LibreOffice draws the code in the code face and takes each character that face lacks
// from the first face of fontconfig's fallback order that has it; pictographs the
// document hands to a monochrome face of their own (the colour face's bitmaps leave
// LibreOffice's PDF blank). tools/generate-web-modules.mjs writes the result as
// web/generated/face-widths.js, on the machine that builds.
import { execFileSync } from 'node:child_process';
import { readFace } from './font-tables.mjs';

const CODE_FACE = 'Noto Sans Mono CJK SC';
const PICTOGRAPH_FACE = 'Symbola';
// Widths in twentieths of an em, as the width rule counts; one em is what it counts for
// any character but printable ASCII and pictographs, so only wider ones are listed.
const EM = 20;
const LARGEST_WIDTH = 255;
const isPictograph = (code) => /\p{Extended_Pictographic}|\p{Regional_Indicator}/u.test(String.fromCodePoint(code));

// The faces fontconfig would draw the code face's text in, best first, one per family.
function fallbackFaces() {
  const pattern = `${CODE_FACE}:lang=zh-cn:weight=regular:slant=roman`;
  const listing = execFileSync('fc-match', ['-s', '--format', '%{family[0]}\t%{file}\t%{index}\n', pattern], { encoding: 'utf8' });
  const families = new Set();
  const faces = [];
  for (const row of listing.split('\n')) {
    const [family, file, index] = row.split('\t');
    if (!file || families.has(family)) continue;
    families.add(family);
    try {
      faces.push({ family, ...readFace(file, Number(index)) });
    } catch {
      // A bitmap or Type 1 font has no tables to read; such a face is left out.
    }
  }
  return faces;
}

const DOTTED_CIRCLE = 0x25cc;
const isMark = (code) => /\p{M}/u.test(String.fromCodePoint(code));
const twentieths = (face, units) => Math.min(LARGEST_WIDTH, Math.ceil((units * EM) / face.unitsPerEm - 1e-9));

// A mark is drawn as its canonical parts (a Tamil or Sinhala two-part vowel as its two
// halves); one with no letter before it also on a dotted circle (a lone Sinhala ෞ takes
// 1.8 em, not its own glyph's 1.4). Each counts the wider of that and its own glyph:
// [after a letter, alone].
function widthsIn(face, code, glyph) {
  const own = face.advanceOf(glyph);
  if (!isMark(code)) return [twentieths(face, own), twentieths(face, own)];
  let parts = 0;
  for (const part of String.fromCodePoint(code).normalize('NFD')) {
    const partGlyph = face.glyphs.get(part.codePointAt(0));
    if (partGlyph === undefined) return [twentieths(face, own), twentieths(face, own)];
    parts += face.advanceOf(partGlyph);
  }
  const circle = face.glyphs.get(DOTTED_CIRCLE);
  const lone = parts + (circle === undefined ? 0 : face.advanceOf(circle));
  return [twentieths(face, Math.max(own, parts)), twentieths(face, Math.max(own, lone))];
}

// Consecutive code points of one width as [first, last, width].
function asRanges(widths) {
  const ranges = [];
  for (const code of [...widths.keys()].sort((a, b) => a - b)) {
    const width = widths.get(code);
    const last = ranges.at(-1);
    if (last && last[1] === code - 1 && last[2] === width) last[1] = code;
    else ranges.push([code, code, width]);
  }
  return ranges;
}

function codeRanges(codes) {
  return asRanges(new Map([...codes].map((code) => [code, 0]))).map(([first, last]) => [first, last]);
}

/**
 * The pictograph face, the code points handed to it ([first, last] ranges: pictographs
 * that the code face lacks and it has), every code point drawn wider than an em and
 * the marks drawn wider still with no letter before them, as [first, last, twentieths
 * of an em] ranges.
 */
export function measureInstalledFaces() {
  const faces = fallbackFaces();
  const pictographFace = faces.find((face) => face.family === PICTOGRAPH_FACE);
  const codeFace = faces[0];
  const drawn = new Map();
  const handed = new Set();
  if (pictographFace) {
    for (const [code, glyph] of pictographFace.glyphs) {
      if (!isPictograph(code) || codeFace.glyphs.has(code)) continue;
      handed.add(code);
      drawn.set(code, widthsIn(pictographFace, code, glyph));
    }
  }
  // Beside other text LibreOffice sets the code face's wide characters in whole ems
  // (⸺ takes 2 em there, 1.68 em alone).
  const inWholeEms = (width) => Math.ceil(width / EM) * EM;
  for (const face of faces) {
    for (const [code, glyph] of face.glyphs) {
      if (drawn.has(code)) continue;
      const widths = widthsIn(face, code, glyph);
      drawn.set(code, face === codeFace ? widths.map(inWholeEms) : widths);
    }
  }
  const listed = [...drawn].filter(([code]) => code > 0x7e);
  const wide = new Map(listed.filter(([, [attached]]) => attached > EM).map(([code, [attached]]) => [code, attached]));
  const lone = new Map(listed.filter(([, [attached, alone]]) => alone > Math.max(EM, attached)).map(([code, [, alone]]) => [code, alone]));
  return {
    pictographFace: pictographFace ? PICTOGRAPH_FACE : null,
    pictographRanges: codeRanges(handed),
    wideRanges: asRanges(wide),
    loneMarkRanges: asRanges(lone),
  };
}

/** The text of web/generated/face-widths.js. */
export function faceWidthsModule() {
  return Object.entries(measureInstalledFaces())
    .map(([name, value]) => `export const ${name} = ${JSON.stringify(value)};\n`)
    .join('');
}
