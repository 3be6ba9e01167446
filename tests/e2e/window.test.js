// The window in the real application: a project typed into the form, the start button,
// and the document that the host writes next to the sources.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  existsSync, mkdirSync, mkdtempSync, readdirSync, realpathSync, rmSync, truncateSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.js';
import { runInWindow } from './window-form.js';

const screenshots = process.env.QW_SCREENSHOT_DIR ?? tmpdir();

// 130 kept lines over two files: three pages of 50 lines.
function writeProject(dir) {
  mkdirSync(path.join(dir, 'src'), { recursive: true });
  const lines = (prefix, count) =>
    Array.from({ length: count }, (_, i) => `int ${prefix}${i} = ${i}; /* 注释 ${i} */`).join('\n');
  writeFileSync(path.join(dir, 'src/a.c'), `// 文件头注释\n\n${lines('a', 80)}\n`);
  writeFileSync(path.join(dir, 'src/b.c'), `${lines('b', 50)}\n\n\n`);
  writeFileSync(path.join(dir, 'logo.png'), Buffer.from([137, 80, 78, 71, 13, 10, 26, 10, 0, 0]));
}

function pdfPages(docx, workDir) {
  const profile = path.join(workDir, 'lo-profile');
  execFileSync(
    'soffice',
    [`-env:UserInstallation=file://${profile}`, '--headless', '--convert-to', 'pdf', '--outdir', workDir, docx],
    { stdio: 'ignore', timeout: 120000 },
  );
  const pdf = path.join(workDir, path.basename(docx).replace(/\.docx$/, '.pdf'));
  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  return Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
}

describe('main window', () => {
  let app;
  let work;
  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), 'qw-window-'));
    app = await startApp();
    await app.waitFor(() => document.querySelector('button.primary'));
  });
  after(async () => {
    await app?.quit();
    rmSync(work, { recursive: true, force: true });
  });

  test('a Word run saves the document next to the sources and shows where', async () => {
    const project = path.join(work, 'project');
    writeProject(project);
    await app.screenshot(path.join(screenshots, 'qw-window-before.png'));

    const outcome = await app.run(runInWindow, { directory: `  ${project} `, name: ' Foo ', version: 'V1' });
    await app.screenshot(path.join(screenshots, 'qw-window-after.png'));

    const saved = path.join(realpathSync(project), 'FooV1程序鉴别材料.docx');
    assert.deepEqual(outcome.final, [
      ['success', `已保存：${saved}`],
      ['desktop-open-file', '打开文件所在目录'],
    ]);
    assert.ok(outcome.seen.includes('desktop-status|正在提取源码…'), outcome.seen.join('\n'));
    assert.ok(outcome.seen.includes('desktop-status|正在生成 Word…'), outcome.seen.join('\n'));
    assert.ok(outcome.seen.includes('desktop-summary|选中 130 行 · 共 3 页'), outcome.seen.join('\n'));
    assert.equal(outcome.startLabel, '开始提取代码');
    assert.ok(existsSync(saved));
    assert.equal(pdfPages(saved, work), 3);
  });

  test('a run that cannot finish shows why and writes nothing', async () => {
    const empty = path.join(work, 'empty');
    mkdirSync(empty);
    const badSettings = path.join(work, 'bad-settings');
    writeProject(badSettings);
    writeFileSync(path.join(badSettings, '.quirewise.json'), '{"lines_per_page": "many"}');
    // A sparse settings file of 1 GiB: refused by its listed size, never read.
    const hugeSettings = path.join(work, 'huge-settings');
    writeProject(hugeSettings);
    writeFileSync(path.join(hugeSettings, '.quirewise.json'), '{}');
    truncateSync(path.join(hugeSettings, '.quirewise.json'), 2 ** 30);
    const notADirectory = path.join(work, 'bad-settings', 'src', 'a.c');
    // Twelve "**" and a file 37 folders deep: matching it would take the pattern library
    // longer than the script timeout; a pattern too long for the page's regular expressions.
    const stallingPattern = '**/a/'.repeat(12) + 'z';
    const stalling = path.join(work, 'stalling-pattern');
    writeProject(stalling);
    writeFileSync(path.join(stalling, '.gitignore'), `${stallingPattern}\n`);
    mkdirSync(path.join(stalling, 'deep', ...Array(37).fill('a')), { recursive: true });
    writeFileSync(path.join(stalling, 'deep', ...Array(37).fill('a'), 'y.c'), 'int y;\n');
    const longPattern = path.join(work, 'long-pattern');
    writeProject(longPattern);
    writeFileSync(path.join(longPattern, '.quirewise.json'), JSON.stringify({ ignore: ['a'.repeat(4_000_000)] }));

    const cases = [
      {
        name: 'empty directory',
        directory: empty,
        final: [['error', 'Word 生成失败：No source lines selected'], ['desktop-summary', '选中 0 行 · 共 0 页']],
      },
      {
        name: 'bad settings file',
        directory: badSettings,
        final: [['error', 'lines_per_page must be a positive number'], ['desktop-summary', '选中 0 行 · 共 0 页']],
      },
      {
        name: 'settings file of 1 GiB',
        directory: hugeSettings,
        final: [
          ['error', 'Settings file .quirewise.json is 1073741824 bytes, larger than 5242880 bytes'],
          ['desktop-summary', '选中 0 行 · 共 0 页'],
        ],
      },
      {
        name: 'a .gitignore pattern with too many "**" for a deep folder',
        directory: stalling,
        final: [
          ['error', `.gitignore, line 1: ignore pattern "${stallingPattern.slice(0, 60)}…" has 12 "**" wildcards, `
            + `too many to test against "deep/${'a/'.repeat(20)}a" (22 names)`],
          ['desktop-summary', '选中 0 行 · 共 0 页'],
        ],
      },
      {
        name: 'an ignore pattern of four million characters',
        directory: longPattern,
        final: [
          ['error', `ignore, line 1: ignore pattern "${'a'.repeat(60)}…" is 4000000 characters long, longer than 4096`],
          ['desktop-summary', '选中 0 行 · 共 0 页'],
        ],
      },
      {
        name: 'a file given as project directory',
        directory: notADirectory,
        final: [
          ['error', `Project root is not a directory: ${realpathSync(notADirectory)}`],
          ['desktop-summary', '选中 0 行 · 共 0 页'],
        ],
      },
    ];
    for (const { name, directory, final } of cases) {
      const before = new Set(readdirSync(directory === notADirectory ? path.dirname(directory) : directory));
      const outcome = await app.run(runInWindow, { directory, name: 'Foo', version: 'V1' });
      assert.deepEqual(outcome.final, final, name);
      const after = readdirSync(directory === notADirectory ? path.dirname(directory) : directory);
      assert.deepEqual(after.filter((entry) => !before.has(entry)), [], name);
    }
  });

  test('a long path wraps inside the card at the smallest window size', async () => {
    const folder = path.join(work, 'x'.repeat(129));
    writeProject(folder);
    const notADirectory = path.join(folder, 'src', 'a.c');
    // The saved path leaves the start button in view; an error comes with the previous
    // run's summary line below it and may push the button down, but never out sideways.
    const cases = [
      { name: 'saved path', directory: folder, line: 'success', startInView: true },
      { name: 'path in an error', directory: notADirectory, line: 'error' },
    ];
    assert.deepEqual(await app.resize(680, 600), { width: 680, height: 600 });
    try {
      for (const { name, directory, line, startInView } of cases) {
        const outcome = await app.run(runInWindow, { directory });
        assert.equal(outcome.final[0][0], line, `${name}: ${JSON.stringify(outcome.final)}`);
        const fit = await app.run((selector) => {
          const box = (element) => element.getBoundingClientRect();
          const card = box(document.querySelector('.desktop-card'));
          const text = box(document.querySelector(selector));
          const start = box(document.querySelector('button.primary'));
          return {
            pageWidth: document.documentElement.scrollWidth,
            lineInCard: text.left >= card.left && text.right <= card.right,
            wrapped: text.height > 30,
            startInView: start.bottom <= innerHeight,
          };
        }, `.desktop-feedback > .${line}`);
        const expected = { pageWidth: 680, lineInCard: true, wrapped: true, startInView: startInView ?? fit.startInView };
        assert.deepEqual(fit, expected, name);
      }
    } finally {
      await app.resize(740, 640);
    }
  });

  test('the style sheet lays the rows out as drawn', async () => {
    const layout = await app.run(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      const columns = (selector) => style(selector).gridTemplateColumns.split(' ');
      const main = document.querySelector('main.desktop-app').getBoundingClientRect();
      return {
        directoryRow: columns('.desktop-row:not(.desktop-row-lines)').map((value, i) => (i === 1 ? 'rest' : value)),
        linesRow: columns('.desktop-row-lines').slice(0, 2),
        hintWidth: style('.desktop-hint').width !== '0px',
        identityLabel: columns('.desktop-header-settings > label:not(.desktop-check)')[0],
        checkbox: [style('.desktop-check > input').marginRight, style('.desktop-check').minHeight],
        radioFullWidth: document.querySelector('.desktop-radio > input').getBoundingClientRect().width > 100,
        feedbackMinHeight: style('.desktop-feedback').minHeight,
        mainSpan: [Math.round(main.left), Math.round(main.width), innerWidth],
        font: style('legend').fontFamily.includes('Noto Sans CJK SC'),
      };
    });
    assert.deepEqual(layout, {
      directoryRow: ['70px', 'rest', layout.directoryRow[2]],
      linesRow: ['70px', '150px'],
      hintWidth: true,
      identityLabel: '60px',
      checkbox: ['6px', '34px'],
      radioFullWidth: false,
      feedbackMinHeight: '64px',
      mainSpan: [0, layout.mainSpan[2], layout.mainSpan[2]],
      font: true,
    });
    assert.notEqual(layout.directoryRow[2], '0px');
  });
});
