// What a PDF page shows, read from its picture: poppler's pdftoppm renders the page in
// grey, and the rows that hold ink are grouped into bands, one band for each drawn line
// whose glyphs neither touch nor are cut by the next.
import { execFileSync } from 'node:child_process';

const pointsPerInch = 72;
// Darker than this counts as ink (0 is black, 255 white).
const inkLevel = 160;

function readPgm(bytes) {
  // P5, width, height, maxval, one byte of whitespace, then the pixels.
  const header = bytes.subarray(0, 64).toString('latin1').match(/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  if (!header) throw new Error('pdftoppm gave no PGM picture');
  const [whole, width, height] = header;
  return { width: Number(width), height: Number(height), pixels: bytes.subarray(whole.length) };
}

/**
 * The bands of ink rows on one page inside a horizontal span, in points from the top.
 * @param {string} file the PDF
 * @param {number} page 1-based
 * @param {{ left: number, right: number, top?: number, bottom?: number }} area in points
 * @param {number} [dpi]
 * @returns {{ top: number, bottom: number }[]}
 */
export function inkBands(file, page, area, dpi = 600) {
  const picture = execFileSync(
    'pdftoppm',
    ['-gray', '-r', String(dpi), '-f', String(page), '-l', String(page), '-singlefile', file],
    { maxBuffer: 1 << 30 },
  );
  const { width, height, pixels } = readPgm(picture);
  const scale = dpi / pointsPerInch;
  const left = Math.floor(area.left * scale);
  const right = Math.min(width, Math.ceil(area.right * scale));
  const top = Math.floor((area.top ?? 0) * scale);
  const bottom = Math.min(height, Math.ceil((area.bottom ?? height / scale) * scale));
  const bands = [];
  let open = null;
  for (let y = top; y < bottom; y += 1) {
    const row = y * width;
    let ink = false;
    for (let x = left; x < right && !ink; x += 1) ink = pixels[row + x] < inkLevel;
    if (ink && open === null) open = y;
    if (!ink && open !== null) {
      bands.push({ top: open / scale, bottom: y / scale });
      open = null;
    }
  }
  if (open !== null) bands.push({ top: open / scale, bottom: bottom / scale });
  return bands;
}
