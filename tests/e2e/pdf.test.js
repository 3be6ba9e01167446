// The PDF road in the real application: the form, the print page in the web view, the
// host's print to file, the PDF read back with poppler's tools, and what the window
// shows on screen meanwhile.
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { chmodSync, chownSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import { fitLine, lineUnits } from '../../web/engine/layout.js';
import { runExtraction } from '../../web/engine/pipeline.js';
import { headerText, printFontStack, shownHeaderText } from '../../web/writers/index.js';
import { createFsProjectSource } from '../support/fs-project-source.js';
import { inkBands } from '../support/pdf-ink.js';
import { startApp } from './harness.js';
import { recordRegion, windowId } from './screen.js';
import { runInWindow } from './window-form.js';

const run = promisify(execFile);

const screenshots = process.env.QW_SCREENSHOT_DIR ?? tmpdir();

// A4 and the text area of the print page, in points.
const mm = 72 / 25.4;
const a4 = { width: 595.28, height: 841.89 };
const textLeft = 31.8 * mm;
const textRight = a4.width - 31.7 * mm;
const linePitch = 15.6;
// From the code's top, 10 mm down, to the bottom of the printed page box, 290 mm.
const codeRoom = 280 * mm;
// A device pixel (glyphs are placed on whole pixels) and the layout's rounding.
const rowTolerance = 1;

// What the window shows on screen; none of it may reach the PDF.
const windowTexts = ['项目目录', '浏览', '提取行数', '启用页眉', '启用页码', '软件名称', '导出格式', '开始提取代码', '正在生成'];

function writeProject(dir, files) {
  for (const [name, content] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    writeFileSync(path.join(dir, name), content);
  }
}

// Mark-up in a source line is text on the page.
const hostileLine = `if (a < b && c > d) { s = '<script>alert(1)</script> &lt;/section>' + "&amp;"; }`;

const numbered = (count, line) => Array.from({ length: count }, (_, i) => line(i)).join('\n') + '\n';

async function expectedModel(project, form = {}) {
  const { model } = await runExtraction({
    source: createFsProjectSource(project),
    overrides: {
      headerEnabled: form.headerEnabled,
      softwareName: form.name,
      softwareVersion: form.version,
      pageNumberEnabled: form.pageNumberEnabled,
    },
  });
  return model;
}

function decodeEntities(text) {
  return text.replace(/&(lt|gt|amp|quot|apos);/g, (_, name) => ({ lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" })[name]);
}

// Each page's words with their boxes (points from the top left), grouped into rows
// from top to bottom. Text is NFKC-normalised: Arabic reads back as its presentation
// forms.
function pdfRows(file) {
  const html = execFileSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' });
  return html
    .split('<page ')
    .slice(1)
    .map((page) => {
      const words = [...page.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)<\/word>/g)]
        .map(([, xMin, yMin, xMax, yMax, text]) => ({
          xMin: Number(xMin),
          yMin: Number(yMin),
          xMax: Number(xMax),
          yMax: Number(yMax),
          text: decodeEntities(text).normalize('NFKC'),
        }))
        .sort((a, b) => a.yMin - b.yMin || a.xMin - b.xMin);
      // Words of one line share most of their height; faces of other scripts on the
      // line have boxes of their own ascent, so their tops differ.
      const sameLine = (row, word) =>
        Math.min(row.yMax, word.yMax) - Math.max(row.yMin, word.yMin) > 0.6 * Math.min(row.yMax - row.yMin, word.yMax - word.yMin);
      const rows = [];
      for (const word of words) {
        const row = rows.at(-1);
        if (row && sameLine(row, word)) row.words.push(word);
        else rows.push({ yMin: word.yMin, yMax: word.yMax, words: [word] });
      }
      for (const row of rows) row.words.sort((a, b) => a.xMin - b.xMin);
      return rows.map((row) => ({
        yMin: row.yMin,
        xMin: Math.min(...row.words.map((w) => w.xMin)),
        xMax: Math.max(...row.words.map((w) => w.xMax)),
        text: row.words.map((w) => w.text).join(' '),
        words: row.words,
      }));
    });
}

function pdfInfo(file) {
  const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
  const [, width, height] = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info);
  return { pages: Number(/^Pages:\s+(\d+)/m.exec(info)[1]), width: Number(width), height: Number(height) };
}

// The text of a code line as pdftotext gives it back: runs of blanks are one gap.
const asWords = (line) => line.normalize('NFKC').trim().split(/\s+/).join(' ');
// The characters of a text as a sorted list, blanks left out: pdftotext gives the words
// of right-to-left scripts in drawing order.
const charactersOf = (text) => [...text.normalize('NFKC').replace(/\s/g, '')].sort().join('');

// The longest repetition of `unit`'s characters that fits `units` display units.
function fill(unit, units) {
  const characters = [...unit];
  let line = '';
  for (let i = 0; lineUnits(line + characters[i % characters.length]) <= units; i += 1) line += characters[i % characters.length];
  return line;
}

// In the page: shows `lines` ([class, text] pairs) in the feedback block as the window
// renders them, or, given none, puts back what the window had there.
async function showFeedback(lines) {
  const feedback = document.querySelector('.desktop-feedback');
  if (lines) {
    window.qwKeptFeedback = [...feedback.childNodes];
    feedback.replaceChildren(
      ...lines.map(([className, text]) => Object.assign(document.createElement('p'), { className, textContent: text })),
    );
  } else if (window.qwKeptFeedback) {
    feedback.replaceChildren(...window.qwKeptFeedback);
    delete window.qwKeptFeedback;
  }
}

// In the page: counts the frames that the page draws from the moment the PDF step is
// in the feedback block until the window asks the host to print, into
// window.qwFramesBeforePrint (null until the print is asked for).
function countFramesBeforePrint() {
  const feedback = document.querySelector('.desktop-feedback');
  const host = window.quirewiseHost;
  const invoke = host.invoke;
  let frames = null;
  window.qwFramesBeforePrint = null;
  const step = new MutationObserver(() => {
    if (frames === null && feedback.textContent.includes('正在生成 PDF')) frames = 0;
  });
  step.observe(feedback, { childList: true, subtree: true, characterData: true });
  const tick = () => {
    if (frames !== null) frames += 1;
    if (window.qwFramesBeforePrint === null) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  host.invoke = (command, args) => {
    if (command === 'save_pdf_in_directory') {
      window.qwFramesBeforePrint = frames ?? 0;
      host.invoke = invoke;
      step.disconnect();
    }
    return invoke(command, args);
  };
}

const feedbackRect = () => {
  const { x, y, width, height } = document.querySelector('.desktop-feedback').getBoundingClientRect();
  return { x: Math.round(x), y: Math.round(y), width: Math.round(width), height: Math.round(height) };
};

describe('PDF export', () => {
  let app;
  let work;
  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), 'qw-pdf-'));
    app = await startApp();
    await app.waitFor(() => document.querySelector('button.primary'));
  });
  after(async () => {
    await app?.quit();
    if (!process.env.QW_KEEP) rmSync(work, { recursive: true, force: true });
  });

  const cases = [
    {
      name: 'three pages at 8 pt with lines exactly at capacity',
      files: {
        'src/a_wide.c': `${'W'.repeat(89)}\n${'汉'.repeat(44)}W\nint 程序 = 1;\n${hostileLine}\n`,
        'src/main.c': numbered(120, (i) => `    int value_${i} = compute(${i}); // 注释`),
        'README.md': '# notes\n',
      },
      form: { name: 'Foo', version: 'V1', headerEnabled: true, pageNumberEnabled: true },
      fileName: 'FooV1程序鉴别材料.pdf',
      fontSizePt: 8,
      header: 'Foo V1 程序鉴别材料',
    },
    {
      name: 'over-wide lines cut at 6.5 pt, header off, no page numbers',
      files: { 'a.py': numbered(60, (i) => (i % 7 === 0 ? `x_${i} = "${'y'.repeat(140)}"` : `x_${i} = ${i}`)) },
      form: { name: 'Bar', version: '2.0', headerEnabled: false, pageNumberEnabled: false },
      fileName: 'Bar2.0程序鉴别材料.pdf',
      fontSizePt: 6.5,
      header: 'Bar 2.0',
    },
    {
      name: 'seventy lines a page at 7 pt, from the settings file, all stay on their page',
      files: {
        '.quirewise.json': '{"lines_per_page": 70}',
        'b.js': `${'M'.repeat(102)}\n${'汉'.repeat(51)}\n${numbered(148, (i) => `const line${i} = ${i};`)}`,
      },
      form: { name: '', version: '', headerEnabled: false, pageNumberEnabled: true },
      fileName: 'code.pdf',
      fontSizePt: 7,
      header: '',
    },
  ];

  for (const { name, files, form, fileName, fontSizePt, header } of cases) {
    test(`the printed pages follow the page model: ${name}`, async () => {
      const project = path.join(work, fileName.replace('.pdf', ''));
      writeProject(project, files);
      const model = await expectedModel(project, form);
      assert.equal(model.fontSizePt, fontSizePt);

      const outcome = await app.run(runInWindow, { directory: project, format: 'pdf', ...form });
      const saved = path.join(realpathSync(project), fileName);
      assert.deepEqual(outcome.final, [
        ['success', `已保存：${saved}`],
        ['desktop-open-file', '打开文件所在目录'],
      ]);
      assert.ok(outcome.seen.includes('desktop-status|正在生成 PDF…'), outcome.seen.join('\n'));
      assert.deepEqual(
        await app.run(() => [document.querySelectorAll('#qvr-print-root, #qvr-print-style').length]),
        [0],
        'the print-only content is gone',
      );

      const info = pdfInfo(saved);
      assert.equal(info.pages, model.pageCount);
      assert.ok(Math.abs(info.width - a4.width) < 0.5 && Math.abs(info.height - a4.height) < 0.5, JSON.stringify(info));

      const pages = pdfRows(saved);
      const longestPage = Math.max(...model.pages.map((page) => page.lines.length));
      assert.equal(pages.length, model.pageCount);
      const everything = pages.flat().map((row) => row.text).join('\n');
      for (const text of windowTexts) assert.ok(!everything.includes(text), `window text ${text} in the PDF`);

      pages.forEach((rows, index) => {
        const page = model.pages[index];
        const number = form.pageNumberEnabled ? String(page.number) : null;
        const headerRow = rows[0];
        const expectedHeader = [header, number].filter(Boolean).join(' ');
        const codeRows = expectedHeader === '' ? rows : rows.slice(1);
        if (expectedHeader !== '') assert.equal(headerRow.text, expectedHeader, `page ${page.number} header`);

        const expectedLines = page.lines.filter((line) => line.trim() !== '');
        assert.equal(codeRows.length, expectedLines.length, `page ${page.number}: every line is printed`);
        codeRows.forEach((row, i) => {
          const line = expectedLines[i];
          const where = `page ${page.number} line ${i + 1}`;
          assert.equal(row.text, asWords(fitLine(line, model.capacityUnits, { strategy: 'truncate' }).line), where);
          assert.ok(row.xMax <= textRight + 0.1, `${where} ends at ${row.xMax}, past the text area`);
          if (!/^\s/.test(line)) assert.ok(Math.abs(row.xMin - textLeft) < 0.5, `${where} starts at ${row.xMin}`);
        });
        // Glyphs sit on whole device pixels, so each row is within a pixel of its place
        // on the pitch; a page longer than the box shares the box out evenly.
        const first = codeRows[0].yMin;
        if (longestPage <= 50) {
          codeRows.forEach((row, i) =>
            assert.ok(Math.abs(row.yMin - first - i * linePitch) <= rowTolerance, `page ${page.number} row ${i + 1} at ${row.yMin}`),
          );
        } else {
          const pitch = (codeRows.at(-1).yMin - first) / (codeRows.length - 1);
          assert.ok(pitch < linePitch && pitch * codeRows.length <= codeRoom + 0.5, `page ${page.number} pitch ${pitch}`);
        }
      });

      const png = path.join(screenshots, `qw-pdf-${fontSizePt}pt-page1`);
      execFileSync('pdftoppm', ['-png', '-r', '80', '-f', '1', '-l', '1', '-singlefile', saved, png]);
    });
  }

  async function printedProject(name, files, form = {}) {
    const project = path.join(work, name);
    writeProject(project, files);
    const outcome = await app.run(runInWindow, { directory: project, format: 'pdf', ...form });
    assert.equal(outcome.final[0][0], 'success', JSON.stringify(outcome.final));
    return { saved: outcome.final[0][1].slice('已保存：'.length), model: await expectedModel(project, form) };
  }

  test('the header line shows exactly the text the header rule keeps, on one line beside the number, in any script', async () => {
    const header = (name) => headerText({ softwareName: name, softwareVersion: 'V1.0', headerEnabled: true });
    const rule = { pageNumberEnabled: true, pageCount: 3 };
    // The longest name of `unit`'s characters that the rule keeps whole.
    const atLimit = (unit) => {
      let name = '';
      for (const next of fill(unit.repeat(50), 1000)) {
        if (shownHeaderText(header(name + next), rule) !== header(name + next)) return name;
        name += next;
      }
      return name;
    };
    const names = [
      ...[2, 6, 20, 30].map((dashes) => `学生管理系统${'—'.repeat(dashes)}移动版`),
      ...['Жукщ', 'Ωαβγ', '─│┌┐', '→←⇒', 'שלום', 'مرحبا', '✅⭐❤😀', 'สวัสดี', 'नमकनगर', 'வணகம'].map(atLimit),
    ];
    for (const [index, name] of names.entries()) {
      const form = { name, version: 'V1.0', headerEnabled: true, pageNumberEnabled: true };
      const { saved, model } = await printedProject(`header-${index}`, { 'a.c': numbered(120, (i) => `int v${i};`) }, form);
      assert.equal(model.pageCount, rule.pageCount);
      const kept = shownHeaderText(header(name), rule);
      assert.equal(kept.endsWith('…'), name.includes('—'.repeat(30)), name);
      pdfRows(saved).forEach(([line], page) => {
        const where = `${name}, page ${page + 1}`;
        const number = line.words.at(-1);
        const text = line.words.slice(0, -1);
        assert.equal(number.text, String(page + 1), where);
        assert.equal(charactersOf(text.map((word) => word.text).join('')), charactersOf(kept), where);
        if (index < 4) assert.equal(line.text, `${kept} ${page + 1}`.normalize('NFKC'), where);
        const textEnd = Math.max(...text.map((word) => word.xMax));
        assert.ok(textEnd <= number.xMin - 8 * mm + 0.5, `${where}: the text ends at ${textEnd}, the number starts at ${number.xMin}`);
        assert.ok(number.xMax <= textRight + 0.1 && line.xMin >= textLeft - 0.5, where);
      });
    }
  });

  test('the header line keeps runs of spaces, and each tab as one space, as the Word header does', async () => {
    const form = { name: 'A  B   C', version: 'x\t\ty', headerEnabled: true, pageNumberEnabled: true };
    const { saved } = await printedProject('header-spaces', { 'a.c': numbered(10, (i) => `int v${i};`) }, form);
    const [[line]] = pdfRows(saved);
    const { words } = line;
    assert.deepEqual(words.map((word) => word.text), ['A', 'B', 'C', 'x', 'y', '程序鉴别材料', '1']);
    // The face is monospaced: a blank is as wide as a letter.
    const blank = words[0].xMax - words[0].xMin;
    [2, 3, 1, 2, 1].forEach((blanks, i) => {
      const gap = words[i + 1].xMin - words[i].xMax;
      assert.ok(Math.abs(gap - blanks * blank) < 0.3, `gap ${i + 1}: ${gap} pt for ${blanks} blanks of ${blank} pt`);
    });
  });

  test('lines at full width in any script end inside the text area with every character in the text', async () => {
    const scripts = {
      latin: 'abcdefghij', cjk: '汉字测试程序', greek: 'αβγδεζηθ', cyrillic: 'жизньЩЮЯ', 'box drawing': '─│┌┐└┘├┤',
      arrows: '→←↑↓⇒⇐', 'em dashes': '—', 'middle dots': 'a·', hebrew: 'שלוםעולם', arabic: 'مرحبابالعالم',
      emoji: '😀❤✅⭐', quotes: 'say "hello" and \'bye\' ',
      // Words whose every glyph stands for one character: the text layer names a glyph
      // that a face makes of several (a Devanagari or Tamil conjunct) by none of them.
      thai: 'สวัสดีชาวโลก', devanagari: 'नमकनगरजल', tamil: 'வணகமஉலக', bengali: 'বাংলাভাষা',
      ascii: Array.from({ length: 94 }, (_, i) => String.fromCharCode(33 + i)).join(''),
      'CJK punctuation': '、。，；：？！（）【】《》“”‘’「」…—·￥',
    };
    const names = Object.keys(scripts);
    const lines = names.map((name) => fill(scripts[name], 89));
    const { saved, model } = await printedProject('scripts', { 'a.txt': `${lines.join('\n')}\n` });
    assert.equal(model.fontSizePt, 8);
    const [rows] = pdfRows(saved);
    assert.equal(rows.length, lines.length, rows.map((row) => row.text).join('\n'));
    rows.forEach((row, i) => {
      assert.ok(row.xMax <= textRight + 0.1, `${names[i]}: the line ends at ${row.xMax}, past ${textRight}`);
      assert.equal(charactersOf(row.text), charactersOf(lines[i]), `${names[i]}: the text layer`);
    });
    // Drawn with faces of their own, not as the boxes of a face that lacks them.
    const fonts = execFileSync('pdffonts', [saved], { encoding: 'utf8' });
    for (const face of ['NotoSansThaiUI', 'NotoSansDevanagariUI', 'NotoSansTamilUI', 'NotoSansBengaliUI']) {
      assert.match(fonts, new RegExp(`\\+${face}-Regular`), face);
    }
  });

  test('pictographs add little to the file: each drawn one is embedded once, not a large face', async (t) => {
    const plain = await printedProject('plain', { 'a.c': numbered(120, (i) => `int v${i};`) });
    const pictographs = await printedProject('pictographs', {
      'a.c': numbered(120, (i) => `s${i} = "${['😀', '❤', '✅', '⭐', '🚀', '🇨🇳'][i % 6]}";`),
    });
    const growth = statSync(pictographs.saved).size - statSync(plain.saved).size;
    t.diagnostic(`six pictographs add ${growth} bytes`);
    assert.ok(growth < 400 * 1024, `six pictographs add ${growth} bytes`);
    const [rows] = pdfRows(pictographs.saved);
    // A flag is one glyph of the colour face made of two characters; the text layer names
    // such a glyph by a code of the face's own, like a conjunct of an Indic script.
    assert.deepEqual(
      rows.slice(0, 5).map((row) => charactersOf(row.text)),
      pictographs.model.pages[0].lines.slice(0, 5).map(charactersOf),
    );
  });

  test('dense pages show every line whole and apart, at a font size their pitch holds', async () => {
    for (const [linesPerPage, fontSizePt] of [[110, 4.5], [150, 3.5], [200, 2.5]]) {
      const files = {
        '.quirewise.json': JSON.stringify({ lines_per_page: linesPerPage }),
        'a.py': numbered(linesPerPage + 10, (i) => `|get_y(g, q) __init__ 汉字_测试 ${i}|`),
      };
      const { saved, model } = await printedProject(`dense-${linesPerPage}`, files);
      assert.equal(model.fontSizePt, fontSizePt);
      const [rows] = pdfRows(saved);
      assert.deepEqual(rows.map((row) => row.text), model.pages[0].lines.map(asWords), `${linesPerPage} lines a page`);
      // The ink of '|' runs from 0.281 em below the baseline to 0.839 em above it.
      const bands = inkBands(saved, 1, { left: textLeft, right: textRight, top: 10 * mm, bottom: 290 * mm });
      assert.equal(bands.length, linesPerPage, `${linesPerPage} lines a page: ${bands.length} bands of ink`);
      for (const band of bands) {
        assert.ok(band.bottom - band.top >= 1.1 * fontSizePt, `${linesPerPage} lines a page: a line ${band.bottom - band.top} pt high`);
      }
    }
  });

  test('the window shows the PDF step on screen before the host prints', async () => {
    const project = path.join(work, 'painted');
    writeProject(project, { 'src/main.c': numbered(3000, (i) => `int value_${i} = ${i};`) });
    const pdfStep = [
      ['desktop-status', '正在生成 PDF…'],
      ['desktop-summary', '选中 3000 行 · 共 60 页'],
    ];
    const recording = await recordRegion(await windowId(), await app.run(feedbackRect));
    let frames;
    let framesBeforePrint;
    try {
      // A window just opened can take a while to show its first picture.
      await recording.settled();
      await app.run(countFramesBeforePrint);
      const outcome = await app.run(runInWindow, { directory: project, format: 'pdf' });
      assert.equal(outcome.final[0][0], 'success', JSON.stringify(outcome.final));
      for (const [className, text] of pdfStep) assert.ok(outcome.seen.includes(`${className}|${text}`), text);
      framesBeforePrint = await app.run(() => window.qwFramesBeforePrint);

      // The same lines in the same place once more, to learn what that step looks like.
      await recording.settled();
      const painted = recording.nextPicture();
      await app.run(showFeedback, pdfStep);
      await painted;
      await recording.settled();
    } finally {
      frames = await recording.stop();
      await app.run(showFeedback, null);
    }
    assert.ok(framesBeforePrint >= 1, `the page drew ${framesBeforePrint} frames between the PDF step and the print`);
    const pdfStepPicture = frames.at(-1);
    assert.ok(
      frames.slice(0, -1).some((frame) => frame.equals(pdfStepPicture)),
      `none of the ${frames.length - 1} pictures of the run showed the PDF step`,
    );
  });

  // In the page: notes the delay of every timer that fires and counts the animation
  // frames that run, until qwStopWatchingWaits() puts the window's own functions back.
  function watchPageWaits() {
    const { setTimeout: setTimer, requestAnimationFrame: requestFrame } = window;
    const waits = { timers: [], frames: 0 };
    window.setTimeout = (callback, ms = 0, ...rest) =>
      setTimer((...args) => {
        waits.timers.push(ms);
        callback(...args);
      }, ms, ...rest);
    window.requestAnimationFrame = (callback) =>
      requestFrame((time) => {
        waits.frames += 1;
        callback(time);
      });
    globalThis.qwStopWatchingWaits = () => {
      Object.assign(window, { setTimeout: setTimer, requestAnimationFrame: requestFrame });
      return waits;
    };
  }

  test('a PDF run finishes while the window is minimised and draws nothing', async () => {
    const project = path.join(work, 'minimised');
    writeProject(project, { 'main.c': numbered(80, (i) => `int value_${i} = ${i};`) });
    const window = await windowId();
    await run('xdotool', ['windowunmap', '--sync', window]);
    let waits;
    try {
      assert.equal(await app.run(() => document.visibilityState), 'hidden');
      await app.run(watchPageWaits);
      const outcome = await app.run(runInWindow, { directory: project, format: 'pdf' });
      assert.deepEqual(outcome.final[0], ['success', `已保存：${path.join(realpathSync(project), 'code.pdf')}`]);
    } finally {
      waits = await app.run(() => globalThis.qwStopWatchingWaits());
      await run('xdotool', ['windowmap', '--sync', window]);
    }
    assert.equal(pdfInfo(path.join(project, 'code.pdf')).pages, 2);
    // No frame came, so the wait for the PDF step's picture ended on its own limit, and
    // that limit is short: no timer the run waited out was longer than a second.
    assert.equal(waits.frames, 0, 'animation frames ran in the minimised window');
    assert.ok(waits.timers.length > 0 && Math.max(...waits.timers) <= 1000, `timers waited out: ${waits.timers}`);
  });

  test('the code font fits the layout unit, even where a Courier-metric face is installed', async () => {
    // DejaVu Sans Mono (0.6 em) stands behind the code face for the Courier-metric faces
    // a desktop may carry (Courier New itself, Liberation Mono, Cousine).
    const families = [
      [printFontStack, 'the print stack'],
      [`${printFontStack}, 'DejaVu Sans Mono'`, 'the code face over a 0.6 em face'],
    ];
    const advances = await app.run((list) => {
      const measure = (family, text) => {
        const span = document.createElement('span');
        span.style.cssText = `font-family: ${family}; font-size: 100px; white-space: pre; position: absolute;`;
        span.textContent = text.repeat(10);
        document.body.append(span);
        const width = span.getBoundingClientRect().width / 1000;
        span.remove();
        return width;
      };
      return list.map(([family]) => ({ latin: measure(family, 'M'), cjk: measure(family, '汉') }));
    }, families);
    families.forEach(([, name], i) => {
      assert.ok(advances[i].latin <= 0.583, `${name}: Latin advance ${advances[i].latin} em`);
      assert.ok(Math.abs(advances[i].cjk - 2 * advances[i].latin) < 0.01, `${name}: ideographs ${advances[i].cjk} em`);
    });
  });

  test('a run without lines is refused before printing and keeps an earlier PDF', async () => {
    const project = path.join(work, 'empty');
    writeProject(project, { 'code.pdf': '%PDF-1.4 earlier\n%%EOF\n' });
    const outcome = await app.run(runInWindow, { directory: project, format: 'pdf' });
    assert.deepEqual(outcome.final, [
      ['error', 'PDF 生成失败：No source lines selected'],
      ['desktop-summary', '选中 0 行 · 共 0 页'],
    ]);
    assert.equal(readFileSync(path.join(project, 'code.pdf'), 'utf8'), '%PDF-1.4 earlier\n%%EOF\n');
    assert.ok(!existsSync(path.join(project, 'code.docx')));
  });

  test('a replaced PDF keeps the earlier file\'s mode and owner', async () => {
    const project = path.join(work, 'kept-mode');
    writeProject(project, { 'a.c': 'int a = 1;\n', 'code.pdf': '%PDF-1.4 earlier\n%%EOF\n' });
    const earlier = path.join(project, 'code.pdf');
    chmodSync(earlier, 0o640);
    chownSync(earlier, 65534, 65534);
    const outcome = await app.run(runInWindow, { directory: project, format: 'pdf' });
    assert.deepEqual(outcome.final[0], ['success', `已保存：${realpathSync(earlier)}`]);
    const info = statSync(earlier);
    assert.equal(info.mode & 0o7777, 0o640);
    assert.equal(info.uid, 65534);
    assert.ok(readFileSync(earlier, 'latin1').startsWith('%PDF-') && pdfInfo(earlier).pages === 1);
    assert.deepEqual(readdirSync(project).sort(), ['a.c', 'code.pdf']);
  });
});

for (const withoutPermissionOverrides of [true, false]) {
  describe(`output roads ${withoutPermissionOverrides ? 'without' : 'with'} root's permission overrides`, () => {
    let app;
    let work;
    before(async () => {
      work = mkdtempSync(path.join(tmpdir(), 'qw-readonly-'));
      app = await startApp({ withoutPermissionOverrides });
      await app.waitFor(() => document.querySelector('button.primary'));
    });
    after(async () => {
      await app?.quit();
      rmSync(work, { recursive: true, force: true });
    });

    for (const [format, prefix] of [
      ['docx', 'Word 生成失败：'],
      ['pdf', 'PDF 生成失败：'],
    ]) {
      test(`a read-only ${format} document is refused and left as it was`, async () => {
        const project = path.join(work, format);
        const earlier = `earlier ${format}\n`;
        writeProject(project, { 'a.c': 'int a = 1;\n', [`code.${format}`]: earlier });
        chmodSync(path.join(project, `code.${format}`), 0o444);
        const outcome = await app.run(runInWindow, { directory: project, format });
        assert.deepEqual(outcome.final[0], ['error', `${prefix}Permission denied (os error 13)`]);
        assert.equal(readFileSync(path.join(project, `code.${format}`), 'utf8'), earlier);
        assert.deepEqual(readdirSync(project).sort(), ['a.c', `code.${format}`]);
      });
    }
  });
}
