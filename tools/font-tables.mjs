// Reads what a width table needs from an OpenType or TrueType face (a single file or
// one face of a collection): units per em, the character map and each glyph's advance.
// Only the tables asked for are read from the file, so a large CJK collection costs
// little.
import { closeSync, openSync, readSync } from 'node:fs';

function readAt(fd, offset, length) {
  const bytes = Buffer.alloc(length);
  let done = 0;
  while (done < length) {
    const got = readSync(fd, bytes, done, length - done, offset + done);
    if (got === 0) throw new Error(`font file ends before byte ${offset + length}`);
    done += got;
  }
  return bytes;
}

// The directory of the face's tables: tag → { offset, length }.
function tableDirectory(fd, faceIndex) {
  let start = 0;
  const head = readAt(fd, 0, 12);
  if (head.toString('latin1', 0, 4) === 'ttcf') {
    const count = head.readUInt32BE(8);
    if (faceIndex >= count) throw new Error(`font collection has ${count} faces, not ${faceIndex + 1}`);
    start = readAt(fd, 12 + 4 * faceIndex, 4).readUInt32BE(0);
  }
  const count = readAt(fd, start + 4, 2).readUInt16BE(0);
  const records = readAt(fd, start + 12, 16 * count);
  const tables = new Map();
  for (let i = 0; i < count; i += 1) {
    tables.set(records.toString('latin1', 16 * i, 16 * i + 4), {
      offset: records.readUInt32BE(16 * i + 8),
      length: records.readUInt32BE(16 * i + 12),
    });
  }
  return tables;
}

// Format 4 (the BMP in segments) and format 12 (groups of any plane) fill `map`.
function readSubtable(bytes, at, map) {
  const format = bytes.readUInt16BE(at);
  if (format === 4) {
    const segments = bytes.readUInt16BE(at + 6) / 2;
    const ends = at + 14;
    const starts = ends + 2 * segments + 2;
    const deltas = starts + 2 * segments;
    const rangeOffsets = deltas + 2 * segments;
    for (let s = 0; s < segments; s += 1) {
      const end = bytes.readUInt16BE(ends + 2 * s);
      const first = bytes.readUInt16BE(starts + 2 * s);
      const delta = bytes.readInt16BE(deltas + 2 * s);
      const rangeOffset = bytes.readUInt16BE(rangeOffsets + 2 * s);
      for (let code = first; code <= end && code !== 0xffff; code += 1) {
        let glyph;
        if (rangeOffset === 0) glyph = (code + delta) & 0xffff;
        else {
          const glyphAt = rangeOffsets + 2 * s + rangeOffset + 2 * (code - first);
          glyph = bytes.readUInt16BE(glyphAt);
          if (glyph !== 0) glyph = (glyph + delta) & 0xffff;
        }
        if (glyph !== 0) map.set(code, glyph);
      }
    }
  } else if (format === 12) {
    const groups = bytes.readUInt32BE(at + 12);
    for (let g = 0; g < groups; g += 1) {
      const first = bytes.readUInt32BE(at + 16 + 12 * g);
      const last = bytes.readUInt32BE(at + 20 + 12 * g);
      const glyph = bytes.readUInt32BE(at + 24 + 12 * g);
      for (let code = first; code <= last; code += 1) if (glyph + code - first !== 0) map.set(code, glyph + code - first);
    }
  }
}

// The Unicode subtable that covers the most: full repertoire (format 12) before BMP.
function characterMap(bytes) {
  const count = bytes.readUInt16BE(2);
  const subtables = [];
  for (let i = 0; i < count; i += 1) {
    const platform = bytes.readUInt16BE(4 + 8 * i);
    const encoding = bytes.readUInt16BE(6 + 8 * i);
    const offset = bytes.readUInt32BE(8 + 8 * i);
    const unicode = platform === 0 || (platform === 3 && (encoding === 1 || encoding === 10));
    if (unicode) subtables.push({ offset, format: bytes.readUInt16BE(offset) });
  }
  const best = subtables.find((sub) => sub.format === 12) ?? subtables.find((sub) => sub.format === 4);
  const map = new Map();
  if (best) readSubtable(bytes, best.offset, map);
  return map;
}

/**
 * The face at `faceIndex` of the font file: its units per em, character map (code point
 * → glyph) and advance of each glyph in font units.
 * @param {string} file
 * @param {number} [faceIndex]
 */
export function readFace(file, faceIndex = 0) {
  const fd = openSync(file, 'r');
  try {
    const tables = tableDirectory(fd, faceIndex);
    const table = (tag) => {
      const where = tables.get(tag);
      if (!where) throw new Error(`${file} has no ${tag} table`);
      return readAt(fd, where.offset, where.length);
    };
    const unitsPerEm = table('head').readUInt16BE(18);
    const longMetrics = table('hhea').readUInt16BE(34);
    const metrics = table('hmtx');
    const advanceOf = (glyph) => metrics.readUInt16BE(4 * Math.min(glyph, longMetrics - 1));
    return { unitsPerEm, glyphs: characterMap(table('cmap')), advanceOf };
  } finally {
    closeSync(fd);
  }
}
