// The page loaded again after its web process ended: the window says so once.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { h, render } from 'preact';
import { DesktopApp } from '../../../web/ui/main-window.js';
import { installPage, removePage, settle, typeInto } from './dom.js';
import { fakeServices } from './fake-services.js';

beforeEach(() => installPage());
afterEach(async () => {
  render(null, document.querySelector('#app'));
  await removePage();
});

const feedback = () => [...document.querySelectorAll('.desktop-feedback > *')].map((el) => [el.className, el.textContent]);

async function load(address) {
  window.history.replaceState(null, '', address);
  render(null, document.querySelector('#app'));
  render(h(DesktopApp, { services: fakeServices() }), document.querySelector('#app'));
  await settle();
}

test('a page loaded again after its process ended says so once, until the next run', async () => {
  await load('quirewise://app/index.html#interrupted');
  assert.deepEqual(feedback(), [['error', '上次运行已中断：页面进程意外退出，窗口已重新载入。']]);
  assert.equal(window.location.href, 'quirewise://app/index.html');

  typeInto(document.querySelector('.desktop-row > input'), '/project');
  await settle();
  document.querySelector('button.primary').click();
  await settle();
  assert.deepEqual(feedback().map(([kind]) => kind), ['success', 'desktop-open-file']);
});

test('any other load of the page shows nothing', async () => {
  for (const address of ['quirewise://app/index.html', 'quirewise://app/index.html#other']) {
    await load(address);
    assert.deepEqual(feedback(), [], address);
  }
});
