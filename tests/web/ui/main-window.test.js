import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { h, render } from 'preact';
import { DesktopApp, mountApp } from '../../../web/ui/main-window.js';
import { installPage, removePage, settle, typeInto, toggle } from './dom.js';
import { fakeResult, fakeServices, held } from './fake-services.js';
import { projectVersion } from '../../../tools/project-version.mjs';

beforeEach(() => installPage());
afterEach(async () => {
  render(null, document.querySelector('#app') ?? document.body);
  await removePage();
});

const q = (selector) => document.querySelector(selector);
const qa = (selector) => [...document.querySelectorAll(selector)];
const ui = {
  directory: () => q('.desktop-row:not(.desktop-row-lines) > input'),
  browse: () => q('.desktop-row:not(.desktop-row-lines) > button'),
  lines: () => q('.desktop-row-lines > input'),
  checks: () => qa('.desktop-check > input'),
  identity: () => qa('.desktop-header-settings > label:not(.desktop-check) > input'),
  radios: () => qa('.desktop-radio > input'),
  start: () => q('button.primary'),
  feedback: () => qa('.desktop-feedback > *').map((el) => [el.className, el.textContent]),
};

async function mount(services) {
  render(h(DesktopApp, { services }), q('#app'));
  await settle();
  return services;
}

async function press(button) {
  button.click();
  await settle();
}

test('the window shows its texts in the element tree the style sheet relies on', async () => {
  await mount(fakeServices());
  const shape = (el) => [el.tagName.toLowerCase(), el.className, ...[...el.children].map(shape)];
  assert.deepEqual(shape(q('#app > main')), [
    'main', 'desktop-app',
    ['header', 'desktop-header', ['div', '', ['h1', ''], ['p', '']]],
    ['section', 'desktop-card',
      ['div', 'desktop-row', ['label', ''], ['input', ''], ['button', '']],
      ['div', 'desktop-row desktop-row-lines', ['label', ''], ['input', ''], ['span', 'desktop-hint']],
      ['fieldset', 'desktop-header-settings',
        ['legend', ''],
        ['label', 'desktop-check', ['input', '']],
        ['label', 'desktop-check', ['input', '']],
        ['label', '', ['input', '']],
        ['label', '', ['input', '']],
        ['div', 'desktop-format',
          ['span', 'desktop-format-title'],
          ['label', 'desktop-radio', ['input', '']],
          ['label', 'desktop-radio', ['input', '']]]],
      ['div', 'desktop-feedback'],
      ['div', 'desktop-actions', ['button', 'primary']]],
  ]);
  const texts = (selector) => qa(selector).map((el) => el.textContent);
  assert.deepEqual(texts('h1, .desktop-header p'), ['quirewise', `v${await projectVersion()}`]);
  assert.deepEqual(texts('.desktop-row > label'), ['项目目录', '提取行数']);
  assert.deepEqual(texts('.desktop-hint, legend, .desktop-format-title'), [
    '每页 50 行，共计 60 页', '文件设置（强烈建议启用）', '导出格式',
  ]);
  assert.deepEqual(texts('.desktop-header-settings > label, .desktop-radio'), [
    '启用页眉', '启用页码', '软件名称', '软件版本', 'Word', 'PDF',
  ]);
  assert.equal(ui.browse().textContent, '浏览');
  assert.equal(ui.start().textContent.trim(), '开始提取代码');
  assert.deepEqual(
    [ui.directory(), ui.lines(), ...ui.identity()].map((el) => [el.type, el.value, el.placeholder]),
    [['text', '', '选择源码目录'], ['text', '3000', ''], ['text', '', '必须与软著申请表一致'], ['text', '', '例如 V1.0.0']],
  );
  assert.deepEqual(ui.checks().map((el) => [el.type, el.checked]), [['checkbox', false], ['checkbox', false]]);
  assert.deepEqual(ui.radios().map((el) => [el.type, el.name, el.checked]), [
    ['radio', 'output-format', true], ['radio', 'output-format', false],
  ]);
  assert.deepEqual(ui.feedback(), []);
});

test('while a run is busy only the text fields and checkboxes stay usable', async () => {
  const extraction = held(({ overrides }) => fakeResult(overrides, 3, 120));
  const services = await mount(fakeServices({ runExtraction: extraction.step }));
  typeInto(ui.directory(), '  /home/u/proj ');
  typeInto(ui.identity()[0], ' Foo ');
  typeInto(ui.identity()[1], 'V1');
  await settle();
  await press(ui.start());

  assert.equal(ui.start().textContent.trim(), '处理中…');
  assert.deepEqual([ui.start(), ui.browse(), ...ui.radios()].map((el) => el.disabled), [true, true, true, true]);
  assert.deepEqual([ui.directory(), ui.lines(), ...ui.identity(), ...ui.checks()].map((el) => el.disabled), [
    false, false, false, false, false, false,
  ]);
  assert.deepEqual(ui.feedback(), [['desktop-status', '正在提取源码…']]);

  // Edits during the run count from the next run on.
  typeInto(ui.identity()[0], 'Bar');
  toggle(ui.radios()[1]);
  await settle();
  extraction.release();
  await settle();

  assert.deepEqual(services.calls.filter(([name]) => name === 'createProjectSource'), [['createProjectSource', '/home/u/proj']]);
  assert.deepEqual(ui.feedback(), [
    ['success', '已保存：/home/u/proj/FooV1.docx'],
    ['desktop-open-file', '打开文件所在目录'],
  ]);
  assert.equal(ui.directory().value, '  /home/u/proj ');
  assert.equal(ui.start().textContent.trim(), '开始提取代码');
  assert.deepEqual([ui.start(), ui.browse(), ...ui.radios()].map((el) => el.disabled), [false, false, false, false]);

  await press(q('.desktop-open-file'));
  assert.deepEqual(services.calls.at(-1), ['openOutputDirectory', '/home/u/proj/FooV1.docx']);
});

test('the summary line follows the last completed extraction', async () => {
  let runs = 0;
  const failures = [null, 'Project root is not a directory: /etc/hosts', null];
  const writing = held(() => Uint8Array.of(1));
  const services = await mount(
    fakeServices({
      runExtraction: async ({ overrides }) => {
        const failure = failures[runs];
        runs += 1;
        if (failure) throw new Error(failure);
        return fakeResult(overrides, runs, runs * 50);
      },
      generateDocx: async (...args) => (runs === 3 ? writing.step(...args) : Uint8Array.of(1)),
    }),
  );
  typeInto(ui.directory(), '/p');
  await settle();

  await press(ui.start());
  await settle();
  assert.deepEqual(ui.feedback().map(([kind]) => kind), ['success', 'desktop-open-file']);

  await press(ui.start());
  await settle();
  assert.deepEqual(ui.feedback(), [
    ['error', 'Project root is not a directory: /etc/hosts'],
    ['desktop-summary', '选中 50 行 · 共 1 页'],
  ]);

  await press(ui.start());
  assert.deepEqual(ui.feedback(), [
    ['desktop-status', '正在生成 Word…'],
    ['desktop-summary', '选中 150 行 · 共 3 页'],
  ]);
  writing.release();
  await settle();
  assert.deepEqual(ui.feedback().map(([kind]) => kind), ['success', 'desktop-open-file']);
  assert.equal(services.calls.filter(([name]) => name === 'saveOutput').length, 2);
});

test('checks before a run show their message without starting it', async () => {
  const cases = [
    { name: 'no directory', directory: ' ', edit: () => {}, error: '请选择项目目录。' },
    {
      name: 'header without version, zero lines',
      directory: '/p',
      edit: () => {
        toggle(ui.checks()[0]);
        typeInto(ui.identity()[0], 'Foo');
        typeInto(ui.lines(), '0');
      },
      error: '启用页眉时必须填写软件名称和版本号；提取行数必须是正数或 Inf',
    },
  ];
  for (const { name, directory, edit, error } of cases) {
    render(null, q('#app'));
    const services = await mount(fakeServices());
    typeInto(ui.directory(), directory);
    edit();
    await settle();
    ui.start().click();
    assert.notEqual(ui.start().textContent.trim(), '处理中…', name);
    await settle();
    assert.deepEqual(ui.feedback(), [['error', error]], name);
    assert.deepEqual(services.calls, [], name);
  }
});

test('the browse button fills the directory; cancel and failure leave it', async () => {
  const answers = [async () => '/chosen/dir', async () => null, async () => Promise.reject(new Error('no display'))];
  let call = 0;
  await mount(fakeServices({ pickProjectDirectory: () => answers[call++]() }));
  typeInto(ui.directory(), '/typed');
  await settle();
  await press(ui.browse());
  assert.equal(ui.directory().value, '/chosen/dir');
  await press(ui.browse());
  assert.equal(ui.directory().value, '/chosen/dir');
  assert.deepEqual(ui.feedback(), []);
  await press(ui.browse());
  assert.equal(ui.directory().value, '/chosen/dir');
  assert.deepEqual(ui.feedback(), [['error', '选择目录失败：no display']]);
});

test('checkboxes, the format choice and the text fields reach the run', async () => {
  const services = await mount(fakeServices());
  typeInto(ui.directory(), '/p');
  toggle(ui.checks()[0]);
  toggle(ui.checks()[1]);
  typeInto(ui.identity()[0], 'Foo');
  typeInto(ui.identity()[1], 'V2');
  typeInto(ui.lines(), ' inf ');
  toggle(ui.radios()[1]);
  await settle();
  assert.deepEqual(ui.radios().map((el) => el.checked), [false, true]);
  await press(ui.start());
  await settle();
  const [, run] = services.calls.find(([name]) => name === 'runExtraction');
  assert.deepEqual(
    [run.overrides.headerEnabled, run.overrides.pageNumberEnabled, run.overrides.softwareName, run.overrides.linesToExtract],
    [true, true, 'Foo', Infinity],
  );
  assert.ok(services.calls.some(([name]) => name === 'exportPdf'));
  assert.deepEqual(ui.feedback()[0], ['success', '已保存：/p/Foo.pdf']);
});

test('mountApp renders into #app, or fails plainly without it', async () => {
  mountApp();
  await settle();
  assert.equal(q('#app > main.desktop-app h1').textContent, 'quirewise');
  render(null, q('#app'));

  document.body.innerHTML = '<div id="other"></div>';
  assert.throws(() => mountApp(), { message: 'Missing #app root element' });
  assert.equal(document.body.innerHTML, '<div id="other"></div>');
});
