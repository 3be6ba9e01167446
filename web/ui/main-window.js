// The application's single screen. What its buttons do lives in run.js and the form's
// rules in form.js; this component holds the state in one reducer and renders it.

import { h, render } from 'preact';
import { useReducer } from 'preact/hooks';
import htm from 'htm';
import { appName, appVersion } from '../engine/settings.js';
import { formDefaults } from './form.js';
import { takeInterruptedNotice } from './interrupted-run.js';
import { startRun, browseProjectDirectory, openSavedLocation, summaryFigures } from './run.js';
import { windowServices } from './services.js';

const html = htm.bind(h);

const labels = Object.freeze({
  directory: '项目目录',
  directoryPlaceholder: '选择源码目录',
  browse: '浏览',
  lines: '提取行数',
  linesHint: '每页 50 行，共计 60 页',
  settings: '文件设置（强烈建议启用）',
  headerEnabled: '启用页眉',
  pageNumberEnabled: '启用页码',
  softwareName: '软件名称',
  softwareNamePlaceholder: '必须与软著申请表一致',
  softwareVersion: '软件版本',
  softwareVersionPlaceholder: '例如 V1.0.0',
  format: '导出格式',
  openFolder: '打开文件所在目录',
  start: '开始提取代码',
  busy: '处理中…',
});

const formats = [
  { value: 'docx', label: 'Word' },
  { value: 'pdf', label: 'PDF' },
];

function summaryLine({ selectedLines, pageCount }) {
  return `选中 ${selectedLines} 行 · 共 ${pageCount} 页`;
}

function initialWindowState() {
  return {
    form: { ...formDefaults },
    projectDirectory: '',
    outputFormat: 'docx',
    busy: false,
    statusText: '',
    errorText: takeInterruptedNotice(),
    successText: '',
    savedPath: '',
    lastResult: null,
  };
}

// `show` merges a patch of the window's own values (run.js reports through it); `field`
// changes one value of the form.
function windowState(state, action) {
  switch (action.type) {
    case 'show':
      return { ...state, ...action.patch };
    case 'field':
      return { ...state, form: { ...state.form, [action.key]: action.value } };
    default:
      throw new Error(`unknown window action: ${action.type}`);
  }
}

/** @param {{ services?: typeof windowServices }} props */
export function DesktopApp({ services = windowServices }) {
  const [state, dispatch] = useReducer(windowState, undefined, initialWindowState);
  const { form, projectDirectory, outputFormat, busy, statusText, errorText, successText, savedPath, lastResult } =
    state;
  const show = (patch) => dispatch({ type: 'show', patch });
  const setField = (key, value) => dispatch({ type: 'field', key, value });

  const onStart = () => startRun({ projectDirectory, form, outputFormat }, services, show);
  const onBrowse = () => browseProjectDirectory(services, show);
  const onOpen = () => openSavedLocation(savedPath, services, show);
  const figures = savedPath === '' ? summaryFigures(lastResult) : null;

  const textField = (key, placeholder) => html`
    <input type="text" value=${form[key]} placeholder=${placeholder}
      onInput=${(event) => setField(key, event.currentTarget.value)} />`;
  const checkField = (key) => html`
    <label class="desktop-check">
      <input type="checkbox" checked=${form[key]} onChange=${(event) => setField(key, event.currentTarget.checked)} />
      ${labels[key]}
    </label>`;

  return html`
    <main class="desktop-app">
      <header class="desktop-header">
        <div>
          <h1>${appName}</h1>
          <p>v${appVersion()}</p>
        </div>
      </header>
      <section class="desktop-card">
        <div class="desktop-row">
          <label>${labels.directory}</label>
          <input type="text" value=${projectDirectory} placeholder=${labels.directoryPlaceholder}
            onInput=${(event) => show({ projectDirectory: event.currentTarget.value })} />
          <button type="button" disabled=${busy} onClick=${onBrowse}>${labels.browse}</button>
        </div>
        <div class="desktop-row desktop-row-lines">
          <label>${labels.lines}</label>
          ${textField('linesToExtract', undefined)}
          <span class="desktop-hint">${labels.linesHint}</span>
        </div>
        <fieldset class="desktop-header-settings">
          <legend>${labels.settings}</legend>
          ${checkField('headerEnabled')}
          ${checkField('pageNumberEnabled')}
          <label>${labels.softwareName}${textField('softwareName', labels.softwareNamePlaceholder)}</label>
          <label>${labels.softwareVersion}${textField('softwareVersion', labels.softwareVersionPlaceholder)}</label>
          <div class="desktop-format">
            <span class="desktop-format-title">${labels.format}</span>
            ${formats.map(
              ({ value, label }) => html`
                <label class="desktop-radio">
                  <input type="radio" name="output-format" value=${value} checked=${outputFormat === value}
                    disabled=${busy} onChange=${() => show({ outputFormat: value })} />
                  ${label}
                </label>`,
            )}
          </div>
        </fieldset>
        <div class="desktop-feedback">
          ${statusText ? html`<p class="desktop-status">${statusText}</p>` : null}
          ${errorText ? html`<p class="error">${errorText}</p>` : null}
          ${successText ? html`<p class="success">${successText}</p>` : null}
          ${savedPath
            ? html`<button type="button" class="desktop-open-file" onClick=${onOpen}>${labels.openFolder}</button>`
            : null}
          ${figures ? html`<p class="desktop-summary">${summaryLine(figures)}</p>` : null}
        </div>
        <div class="desktop-actions">
          <button type="button" class="primary" disabled=${busy} onClick=${onStart}>
            ${busy ? labels.busy : labels.start}
          </button>
        </div>
      </section>
    </main>`;
}

/** The script's last step: renders the window into the page's #app element. */
export function mountApp() {
  const app = document.querySelector('#app');
  if (!app) throw new Error('Missing #app root element');
  render(h(DesktopApp, {}), app);
  return app;
}
