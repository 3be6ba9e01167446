import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formDefaults } from '../../../web/ui/form.js';
import {
  startRun,
  saveWordOutput,
  browseProjectDirectory,
  openSavedLocation,
  summaryFigures,
} from '../../../web/ui/run.js';
import { fakeResult, fakeServices } from './fake-services.js';

// A window state that records every patch, and services that record every call.
function windowState(initial = {}) {
  const state = { busy: false, statusText: '', errorText: '', successText: '', savedPath: '', lastResult: null, ...initial };
  const patches = [];
  return { state, patches, show: (patch) => (patches.push(patch), Object.assign(state, patch)) };
}

const request = (changes = {}) => ({
  projectDirectory: '  /home/u/proj  ',
  outputFormat: 'docx',
  ...changes,
  form: { ...formDefaults, softwareName: ' Foo ', softwareVersion: ' V1 ', ...changes.form },
});

const cleared = { errorText: '', successText: '', savedPath: '', statusText: '' };

test('a Word run walks through its states and saves into the trimmed directory', async () => {
  const win = windowState({ savedPath: '/old.docx', successText: '已保存：/old.docx', errorText: 'old' });
  const services = fakeServices();
  await startRun(request(), services, win.show);

  const result = win.state.lastResult;
  assert.deepEqual(win.patches, [
    cleared,
    { busy: true, statusText: '正在提取源码…' },
    { lastResult: result, statusText: '正在生成 Word…' },
    { savedPath: '/home/u/proj/FooV1.docx', successText: '已保存：/home/u/proj/FooV1.docx', statusText: '' },
    { busy: false },
  ]);
  const [name, args] = services.calls[1];
  assert.equal(name, 'runExtraction');
  assert.deepEqual(Object.keys(args), ['source', 'overrides']);
  assert.deepEqual(args.source, { root: '/home/u/proj' });
  assert.equal(args.overrides.softwareName, 'Foo');
  assert.deepEqual(services.calls.slice(2), [
    ['generateDocx', result.model, { headerEnabled: false, softwareName: 'Foo', softwareVersion: 'V1', pageNumberEnabled: false }],
    ['saveOutput', { directory: '/home/u/proj', filename: 'FooV1.docx', bytes: Uint8Array.of(1, 2) }],
  ]);
});

test('a PDF run prints with the title, header and name taken from the run options', async () => {
  const cases = [
    { name: ' Foo ', title: 'Foo', pageNumbers: true },
    { name: '', title: 'quirewise', pageNumbers: false },
  ];
  for (const { name, title, pageNumbers } of cases) {
    const win = windowState();
    const services = fakeServices();
    await startRun(
      request({ outputFormat: 'pdf', form: { softwareName: name, pageNumberEnabled: pageNumbers } }),
      services,
      win.show,
    );
    assert.equal(win.patches[2].statusText, '正在生成 PDF…');
    const printed = services.calls.find(([call]) => call === 'buildPrintHtml');
    assert.deepEqual(printed[1], { title, headerLeft: `header:${title === 'quirewise' ? '' : title}`, pageNumberEnabled: pageNumbers });
    const exported = services.calls.find(([call]) => call === 'exportPdf');
    assert.deepEqual(exported.slice(1), ['<html>', { directory: '/home/u/proj', filename: `${name.trim()}.pdf` }]);
    assert.equal(win.state.savedPath, `/home/u/proj/${name.trim()}.pdf`);
    assert.equal(win.state.busy, false);
  }
});

test('checks before the run stop it without a command and without busy', async () => {
  const cases = [
    { name: 'empty directory', change: { projectDirectory: '' }, error: '请选择项目目录。' },
    { name: 'blank directory', change: { projectDirectory: ' \t\u3000' }, error: '请选择项目目录。' },
    {
      name: 'directory comes before the form',
      change: { projectDirectory: ' ', form: { linesToExtract: '0' } },
      error: '请选择项目目录。',
    },
    {
      name: 'two form problems joined',
      change: { form: { headerEnabled: true, softwareVersion: '', linesToExtract: '0' } },
      error: '启用页眉时必须填写软件名称和版本号；提取行数必须是正数或 Inf',
    },
    { name: 'Infinity spelled out', change: { form: { linesToExtract: 'Infinity' } }, error: '提取行数必须是正数或 Inf' },
  ];
  for (const { name, change, error } of cases) {
    const previous = fakeResult();
    const win = windowState({ lastResult: previous, savedPath: '/p/a.docx', successText: '已保存：/p/a.docx' });
    const services = fakeServices();
    await startRun(request(change), services, win.show);
    assert.deepEqual(win.patches, [cleared, { errorText: error }], name);
    assert.deepEqual(services.calls, [], name);
    assert.equal(win.state.lastResult, previous, name);
  }
});

test('a document name over 255 bytes of UTF-8 is refused before any work, on both roads', async () => {
  const { defaultDocumentName } = await import('../../../web/writers/index.js');
  const { defaultPdfName } = await import('../../../web/ui/services.js');
  const ideographs = (count) => '汉'.repeat(count);
  // [format, software name, version, refused]; "程序鉴别材料" takes 18 bytes, ".docx" 5, ".pdf" 4.
  const cases = [
    ['docx', `${ideographs(76)}ab`, 'V1', false], // 230 + 2 + 18 + 5 = 255 bytes
    ['docx', `${ideographs(76)}abc`, 'V1', true],
    ['pdf', ideographs(77), 'V1', false],
    ['pdf', `${ideographs(77)}a`, 'V1', true],
    ['docx', `${'𠮷'.repeat(57)}ab`, 'V1', false], // four bytes each
    ['docx', `${'𠮷'.repeat(57)}abc`, 'V1', true],
    ['pdf', `${'a/'.repeat(116)}a`, 'V1', true], // counted as saved: "/" becomes "_"
  ];
  for (const [format, softwareName, softwareVersion, refused] of cases) {
    const win = windowState();
    const services = fakeServices({ defaultDocumentName, defaultPdfName });
    await startRun(request({ outputFormat: format, form: { softwareName, softwareVersion } }), services, win.show);
    const name = `${format} ${softwareName}`;
    if (refused) {
      assert.deepEqual(win.patches, [cleared, { errorText: '文件名过长：超过 255 字节，请缩短软件名称或版本。' }], name);
      assert.deepEqual(services.calls, [], name);
    } else {
      assert.equal(win.state.errorText, '', name);
      assert.ok(win.state.savedPath.endsWith(`程序鉴别材料.${format}`), name);
    }
  }
});

test('a failing step shows its message, keeps the right figures and ends busy', async () => {
  const previous = fakeResult({}, 9, 450);
  const hostText = 'Project root is not a directory: /etc/hosts';
  const cases = [
    {
      name: 'extraction failure shows the host text unchanged, keeps the previous result',
      format: 'docx',
      services: { runExtraction: async () => Promise.reject(new Error(hostText)) },
      error: hostText,
      lastResult: 'previous',
    },
    {
      name: 'Word writer failure is prefixed and keeps the new result',
      format: 'docx',
      services: { generateDocx: async () => Promise.reject(Object.assign(new Error('No source lines selected'), { name: 'DocxError' })) },
      error: 'Word 生成失败：No source lines selected',
      lastResult: 'new',
    },
    {
      name: 'saving failure is prefixed',
      format: 'docx',
      services: { saveOutput: async () => Promise.reject(new Error('Invalid file name: ..')) },
      error: 'Word 生成失败：Invalid file name: ..',
      lastResult: 'new',
    },
    {
      name: 'a failure thrown while naming the document is prefixed too',
      format: 'docx',
      services: {
        defaultDocumentName: () => {
          throw new TypeError('bad name');
        },
      },
      error: 'Word 生成失败：bad name',
      lastResult: 'new',
    },
    {
      name: 'PDF failure is prefixed',
      format: 'pdf',
      services: { exportPdf: async () => Promise.reject(new Error('PDF export timed out')) },
      error: 'PDF 生成失败：PDF export timed out',
      lastResult: 'new',
    },
    {
      name: 'a PDF of no lines is refused before the host is asked to print',
      format: 'pdf',
      services: {
        runExtraction: async () => ({ ...fakeResult(), model: { pageCount: 0, pages: [], totalLines: 0 } }),
        exportPdf: async () => {
          throw new Error('exportPdf must not be called');
        },
      },
      error: 'PDF 生成失败：No source lines selected',
      lastResult: 'new',
    },
  ];
  for (const { name, format, services: broken, error, lastResult } of cases) {
    const win = windowState({ lastResult: previous });
    await startRun(request({ outputFormat: format }), fakeServices(broken), win.show);
    const last = win.patches.slice(-2);
    assert.deepEqual(last, [{ errorText: error, statusText: '' }, { busy: false }], name);
    assert.equal(win.state.savedPath, '', name);
    assert.equal(win.state.successText, '', name);
    if (lastResult === 'previous') assert.equal(win.state.lastResult, previous, name);
    else assert.notEqual(win.state.lastResult, previous, name);
  }
});

test('a prefixed failure carries the original failure as its cause', async () => {
  const original = new Error('zip failed');
  let caught;
  const services = fakeServices({ generateDocx: async () => Promise.reject(original) });
  await saveWordOutput(fakeResult(), '/p', services).catch((failure) => (caught = failure));
  assert.equal(caught.message, 'Word 生成失败：zip failed');
  assert.equal(caught.cause, original);
});

test('browse and open-folder change only what they own', async () => {
  const cases = [
    { name: 'chosen folder', pick: async () => '/chosen', expected: [{ projectDirectory: '/chosen' }] },
    { name: 'cancelled', pick: async () => null, expected: [] },
    { name: 'empty answer', pick: async () => '', expected: [] },
    {
      name: 'dialog failure',
      pick: async () => Promise.reject(new Error('GTK says no')),
      expected: [{ errorText: '选择目录失败：GTK says no' }],
    },
  ];
  for (const { name, pick, expected } of cases) {
    const win = windowState();
    await browseProjectDirectory(fakeServices({ pickProjectDirectory: pick }), win.show);
    assert.deepEqual(win.patches, expected, name);
  }

  const opened = windowState();
  const services = fakeServices();
  await openSavedLocation('/p/a.docx', services, opened.show);
  await openSavedLocation('', services, opened.show);
  assert.deepEqual(services.calls, [['openOutputDirectory', '/p/a.docx']]);
  assert.deepEqual(opened.patches, []);

  const failed = windowState();
  await openSavedLocation(
    '/p/gone.docx',
    fakeServices({ openOutputDirectory: async () => Promise.reject(new Error('File does not exist: /p/gone.docx')) }),
    failed.show,
  );
  assert.deepEqual(failed.patches, [{ errorText: '打开目录失败：File does not exist: /p/gone.docx' }]);
});

test('summary figures come from the plain summary and the page model', () => {
  assert.equal(summaryFigures(null), null);
  assert.deepEqual(summaryFigures(fakeResult({}, 0, 0)), { selectedLines: 0, pageCount: 0 });
  assert.deepEqual(summaryFigures(fakeResult({}, 60, 3000)), { selectedLines: 3000, pageCount: 60 });
});
