// The window with the real engine and Word writer, over fake host commands serving an
// in-memory project: what the user types decides what is read, selected and saved.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { h, render } from 'preact';
import JSZip from 'jszip';
import { DesktopApp } from '../../../web/ui/main-window.js';
import { installPage, removePage, settle, typeInto, toggle } from './dom.js';
import { installFakeHost, removeFakeHost, projectHandlers } from './fake-host.js';

beforeEach(() => installPage());
afterEach(async () => {
  render(null, document.querySelector('#app'));
  removeFakeHost();
  await removePage();
});

const q = (selector) => document.querySelector(selector);
const feedback = () => [...document.querySelectorAll('.desktop-feedback > *')].map((el) => [el.className, el.textContent]);

const root = '/home/u/proj';
const cSource = (lines) => Array.from({ length: lines }, (_, i) => `int v${i} = ${i}; // note ${i}`).join('\n') + '\n';
const project = {
  'src/a.c': cSource(30),
  'src/b.c': '/* header comment */\n\n' + cSource(20),
};

/**
 * Fills the form as a user would and presses start; waits until the run has ended.
 * `form` holds what to type: directory, name, version, lines, header (a switch).
 */
async function runWindow(files, form, handlerChanges = {}) {
  const saved = new Map();
  const host = installFakeHost({ ...projectHandlers(root, files, saved), ...handlerChanges });
  render(h(DesktopApp, {}), q('#app'));
  await settle();
  const [name, version] = document.querySelectorAll('.desktop-header-settings > label:not(.desktop-check) > input');
  typeInto(q('.desktop-row > input'), form.directory ?? `  ${root} `);
  if (form.name !== undefined) typeInto(name, form.name);
  if (form.version !== undefined) typeInto(version, form.version);
  if (form.lines !== undefined) typeInto(q('.desktop-row-lines > input'), form.lines);
  if (form.header) toggle(document.querySelector('.desktop-check > input'));
  await settle();
  q('button.primary').click();
  await settle();
  for (let i = 0; i < 500 && q('button.primary').disabled; i++) await settle();
  return { saved, host, feedback: feedback() };
}

async function documentLines(bytes) {
  const zip = await JSZip.loadAsync(bytes);
  const xml = await zip.file('word/document.xml').async('string');
  return [...xml.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)].map((m) => m[1]);
}

test('the Word document lands in the project directory under the trimmed name', async () => {
  const cases = [
    { name: ' Foo ', version: ' V1 ', file: 'FooV1程序鉴别材料.docx' },
    { name: '', version: 'V1', file: 'code.docx' },
    { name: 'a/b', version: '1.0', file: 'a_b1.0程序鉴别材料.docx' },
  ];
  for (const { name, version, file } of cases) {
    const { saved, feedback: shown, host } = await runWindow(project, { name, version });
    const path = `${root}/${file}`;
    assert.deepEqual([...saved.keys()], [path], file);
    assert.deepEqual(shown, [['success', `已保存：${path}`], ['desktop-open-file', '打开文件所在目录']], file);
    const lines = await documentLines(saved.get(path));
    assert.equal(lines.length, 50, file);
    assert.equal(lines[0], 'int v0 = 0;', file);
    assert.ok(host.calls.every(({ args }) => !('root' in args) || args.root === root), file);
    render(null, q('#app'));
  }
});

test('the line count field decides the selection', async () => {
  const cases = [
    { lines: ' 0x10 ', summary: '选中 16 行 · 共 1 页' },
    { lines: 'INF', summary: '选中 50 行 · 共 1 页' },
    { lines: '40', summary: '选中 40 行 · 共 1 页' },
  ];
  // A failing save keeps the summary line on screen beside the error.
  const refuseSave = {
    save_output_file_in_directory: () => {
      throw new Error('Permission denied (os error 13)');
    },
  };
  for (const { lines, summary } of cases) {
    const { feedback: shown } = await runWindow(project, { lines }, refuseSave);
    assert.deepEqual(shown, [['error', 'Word 生成失败：Permission denied (os error 13)'], ['desktop-summary', summary]], lines);
    render(null, q('#app'));
  }
});

test('a run that stops shows the engine or host text', async () => {
  const cases = [
    {
      name: 'fractional line count',
      files: project,
      form: { lines: '1.5' },
      shown: [['error', 'selection limit must be a positive integer']],
    },
    {
      name: 'nothing to select',
      files: { 'notes.png': new Uint8Array([137, 80, 78, 71, 0, 0, 0, 0]) },
      form: {},
      shown: [['error', 'Word 生成失败：No source lines selected'], ['desktop-summary', '选中 0 行 · 共 0 页']],
    },
    {
      name: 'listing refused by the host',
      files: project,
      form: { directory: '/elsewhere' },
      shown: [['error', 'No such file or directory (os error 2)']],
    },
  ];
  for (const { name, files, form, shown } of cases) {
    const { saved, feedback: seen } = await runWindow(files, form);
    assert.deepEqual(seen, shown, name);
    assert.equal(saved.size, 0, name);
    render(null, q('#app'));
  }
});

test('the settings file is read, but the form overrules its name and version', async () => {
  const withSettings = (settings) => ({ ...project, '.quirewise.json': JSON.stringify(settings) });
  const named = await runWindow(withSettings({ software_name: 'FromFile', softwareVersion: '9.9' }), {});
  assert.deepEqual([...named.saved.keys()], [`${root}/code.docx`]);
  render(null, q('#app'));

  const refusals = [
    ['{"linesPerPage": "many"}', 'linesPerPage must be a positive number'],
    ['{"software_name": 5}', 'software_name must be a string'],
    ['[1, 2]', 'Configuration must be a JSON object'],
  ];
  for (const [text, message] of refusals) {
    const bad = await runWindow({ ...project, '.quirewise.json': text }, { name: 'Foo', version: 'V1' });
    assert.deepEqual(bad.feedback, [['error', message]], text);
    assert.equal(bad.saved.size, 0, text);
    render(null, q('#app'));
  }
});
