// One project through both roads in the real window: the Word document and the PDF draw
// the same text of each line, control characters left out of both (the PDF neither
// boxes them nor names them), and the Word document hands pictographs to the
// monochrome face.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { codeLineText } from '../../web/writers/index.js';
import { startApp } from './harness.js';
import { runInWindow } from './window-form.js';

// Each line with a control character, and after it the line as both documents draw it.
const CONTROL_LINES = [
  'printf("\u001b[31mred\u001b[0m");',
  'soh\u0001 bel\u0007 us\u001f end',
  'ff\u000c vt\u000b end',
  'del\u007f end',
  'nel\u0085 csi\u009b apc\u009f end',
];
const PICTOGRAPH_LINE = 'log("🚀 start 🌟 ❤️ ok");';

const decode = (text) => text.replace(/&(lt|gt|amp|quot|apos);/g, (_, e) => ({ lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" })[e]);

// The rows of the PDF's first page below the top margin, as text and right edge.
function pdfRows(file) {
  const html = execFileSync('pdftotext', ['-bbox', '-f', '1', '-l', '1', file, '-'], { encoding: 'utf8' });
  const rows = new Map();
  for (const [, xMin, yMin, xMax, text] of html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">(.*?)<\/word>/g)) {
    const key = Math.round(Number(yMin));
    const row = rows.get(key) ?? { words: [], xMax: 0 };
    row.words.push([Number(xMin), decode(text)]);
    row.xMax = Math.max(row.xMax, Number(xMax));
    rows.set(key, row);
  }
  return [...rows.keys()].sort((a, b) => a - b).map((key) => {
    const { words, xMax } = rows.get(key);
    return { text: words.sort((a, b) => a[0] - b[0]).map(([, text]) => text).join(' '), xMax };
  });
}

describe('the text of a line on both roads', () => {
  let app;
  let work;
  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), 'qw-line-text-'));
    app = await startApp();
    await app.waitFor(() => document.querySelector('button.primary'));
  });
  after(async () => {
    await app?.quit();
    rmSync(work, { recursive: true, force: true });
  });

  test('control characters are left out of both documents alike, and pictographs go to the monochrome face', async () => {
    const project = path.join(work, 'project');
    mkdirSync(project);
    const lines = [...CONTROL_LINES.flatMap((line) => [line, codeLineText(line)]), PICTOGRAPH_LINE];
    writeFileSync(path.join(project, 'a.txt'), `${lines.join('\n')}\n`);
    const saved = {};
    for (const format of ['docx', 'pdf']) {
      const outcome = await app.run(runInWindow, { directory: project, format });
      assert.equal(outcome.final[0][0], 'success', JSON.stringify(outcome.final));
      saved[format] = path.join(realpathSync(project), `code.${format}`);
    }

    const documentXml = execFileSync('unzip', ['-p', saved.docx, 'word/document.xml'], { encoding: 'utf8' });
    const paragraphs = [...documentXml.matchAll(/<w:p>.*?<\/w:p>/g)].map(([p]) =>
      decode([...p.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)].map((m) => m[1]).join('')),
    );
    assert.deepEqual(paragraphs, lines.map((line) => codeLineText(line)));
    const pictographRuns = [...documentXml.matchAll(/w:ascii="Symbola"[^>]*\/>.*?<w:t xml:space="preserve">([^<]*)<\/w:t>/g)].map((m) => m[1]);
    assert.deepEqual(pictographRuns, ['🚀', '🌟', '❤️']);

    // The colour face's boxes split the pictograph line into rows of its own: only the
    // control lines are compared.
    const rows = pdfRows(saved.pdf).slice(0, 2 * CONTROL_LINES.length);
    CONTROL_LINES.forEach((line, index) => {
      const [withControls, drawn] = [rows[2 * index], rows[2 * index + 1]];
      const where = JSON.stringify(line);
      assert.equal(withControls.text, drawn.text, where);
      assert.equal(withControls.text.replace(/\s+/g, ''), codeLineText(line).replace(/\s+/g, ''), where);
      // A box drawn for a control would take room of its own.
      assert.ok(Math.abs(withControls.xMax - drawn.xMax) < 0.1, `${where}: ends at ${withControls.xMax}, not ${drawn.xMax}`);
    });
  });
});
