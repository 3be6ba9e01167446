// Listings whose Word document holds characters outside the BMP at chosen UTF-16 offsets
// of word/document.xml: just before, at and after the ends of the zip library's
// 16,384-unit chunks, where a split surrogate pair would break the part.

import { fitLine, paginate } from '../../web/engine/layout.js';
import { buildDocumentXml, loadTemplate } from '../../web/writers/index.js';

const chunkUnits = 16384;
const chunkEnds = [chunkUnits, 2 * chunkUnits, 3 * chunkUnits];
// A pair that starts one unit before a chunk's end straddles it; its neighbours do not.
export const boundaryOffsets = chunkEnds.flatMap((end) => [-3, -2, -1, 0, 1].map((delta) => end + delta));

// An ideograph of CJK Extension B (found in Chinese names), an emoji, a flag's two
// regional indicators and a mathematical letter.
export const astralCharacters = ['𠮷', '😀', '🇨', '🇳', '𝐀'];
const astralLine = fitLine(astralCharacters.join('').repeat(30), 89).line.slice(0, -1);
const astralLineCount = 120;

/** The lines of a listing: `padLines` lines of `padWidth` + 1 letters, then the astral lines. */
export function boundaryLines({ padLines, padWidth }) {
  const pad = Array.from({ length: padLines }, () => 'p'.repeat(padWidth + 1));
  return [...pad, ...Array.from({ length: astralLineCount }, () => astralLine)];
}

export async function templateDocumentXml() {
  return (await loadTemplate()).file('word/document.xml').async('string');
}

/** The main document part the Word writer makes of `lines` at the default settings. */
export function documentXmlOf(template, lines) {
  return buildDocumentXml(template, paginate(lines));
}

const startsPair = (xml, at) => /[\ud800-\udbff]/.test(xml[at] ?? '');

/**
 * The fewest listings (as `boundaryLines` shapes) that put a character outside the BMP
 * at every one of `boundaryOffsets`, each with the offsets it covers.
 */
export async function boundaryListings() {
  const template = await templateDocumentXml();
  const candidates = [];
  for (let padLines = 1; padLines <= 6; padLines += 1) {
    // Each letter more on the pad lines moves everything behind them by `padLines` units.
    const xml = documentXmlOf(template, boundaryLines({ padLines, padWidth: 0 }));
    for (let padWidth = 0; padWidth < 88; padWidth += 1) {
      const covers = boundaryOffsets.filter((at) => startsPair(xml, at - padLines * padWidth));
      candidates.push({ shape: { padLines, padWidth }, covers });
    }
  }
  const chosen = [];
  const open = new Set(boundaryOffsets);
  while (open.size > 0) {
    const best = candidates
      .map((candidate) => ({ ...candidate, gain: candidate.covers.filter((at) => open.has(at)).length }))
      .sort((a, b) => b.gain - a.gain)[0];
    if (!best || best.gain === 0) throw new Error(`no listing puts a pair at ${[...open]}`);
    chosen.push({ shape: best.shape, covers: best.covers });
    for (const at of best.covers) open.delete(at);
  }
  return chosen;
}

/** How often each character of `characters` occurs in `text`. */
export function characterCounts(text, characters = astralCharacters) {
  return Object.fromEntries(characters.map((character) => [character, text.split(character).length - 1]));
}
