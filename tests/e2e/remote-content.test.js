// The page loads nothing from outside the app: every asset carries a policy that allows
// only the app's own scheme, and the web view refuses other loads as well. The window
// keeps working under it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, mkdtemp, writeFile, rm } from 'node:fs/promises';
import { realpathSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.js';
import { runInWindow } from './window-form.js';

const policy = "default-src quirewise:; style-src quirewise: 'unsafe-inline'";

// A loopback server that answers everything and records every request and connection.
async function startLoopbackSite() {
  const seen = [];
  const server = http.createServer((request, response) => {
    seen.push(request.url);
    response.writeHead(200, { 'content-type': 'text/plain', 'access-control-allow-origin': '*' });
    response.end('x');
  });
  server.on('connection', () => seen.push('connection'));
  server.on('upgrade', (request, socket) => {
    seen.push(`upgrade ${request.url}`);
    socket.destroy();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, seen, close: () => server.close() };
}

// Runs in the page: tries one way of reaching `url`, and says how it ended.
function reach(way, url) {
  const settle = (start) =>
    Promise.race([
      new Promise(start).catch((error) => `threw ${error.name}`),
      new Promise((resolve) => setTimeout(() => resolve('no outcome'), 3000)),
    ]);
  const element = (tag, props) =>
    settle((resolve) => {
      const node = Object.assign(document.createElement(tag), { onload: () => resolve('loaded'), onerror: () => resolve('failed') }, props);
      document.head.append(node);
    });
  const ways = {
    fetch: () => settle((resolve, reject) => fetch(url).then((r) => resolve(`loaded ${r.status}`), reject)),
    xhr: () =>
      settle((resolve) => {
        const request = new XMLHttpRequest();
        request.open('GET', url);
        request.onload = () => resolve('loaded');
        request.onerror = () => resolve('failed');
        request.send();
      }),
    img: () => element('img', { src: url }),
    script: () => element('script', { src: url }),
    style: () => element('link', { rel: 'stylesheet', href: url }),
    font: () => settle((resolve, reject) => new FontFace('Remote', `url(${url})`).load().then(() => resolve('loaded'), reject)),
    websocket: () =>
      settle((resolve) => {
        const socket = new WebSocket(url);
        socket.onopen = () => resolve('loaded');
        socket.onerror = () => resolve('failed');
      }),
    eventsource: () =>
      settle((resolve) => {
        const source = new EventSource(url);
        source.onopen = () => resolve('loaded');
        source.onerror = () => {
          source.close();
          resolve('failed');
        };
      }),
    media: () =>
      settle((resolve) => {
        const audio = new Audio();
        audio.oncanplay = () => resolve('loaded');
        audio.onerror = () => resolve('failed');
        audio.src = url;
      }),
  };
  return ways[way]();
}

describe('content from outside the app', () => {
  let app;
  let site;
  let work;
  before(async () => {
    site = await startLoopbackSite();
    work = await mkdtemp(path.join(os.tmpdir(), 'quirewise-remote-'));
    app = await startApp();
    await app.run(() => {
      window.violations = [];
      document.addEventListener('securitypolicyviolation', (event) =>
        window.violations.push(`${event.effectiveDirective} ${event.blockedURI}`),
      );
    });
  });
  after(async () => {
    await app?.quit();
    site?.close();
    if (work) await rm(work, { recursive: true, force: true });
  });

  test('every asset is served with the policy of the app scheme', async () => {
    const headers = await app.run(async () => {
      const paths = ['/index.html', '/assets/index-Bp4I8PQm.js', '/assets/index-C0D_LHXN.css'];
      return Promise.all(paths.map(async (path) => (await fetch(path)).headers.get('content-security-policy')));
    });
    assert.deepEqual(headers, [policy, policy, policy]);
  });

  test('nothing the page asks for reaches a loopback server', async () => {
    const ws = site.origin.replace(/^http/, 'ws');
    const cases = [
      ['fetch', `${site.origin}/fetch`, 'threw TypeError', 'connect-src'],
      ['xhr', `${site.origin}/xhr`, 'failed', 'connect-src'],
      ['img', `${site.origin}/img`, 'failed', 'img-src'],
      ['script', `${site.origin}/script`, 'failed', 'script-src-elem'],
      ['style', `${site.origin}/style`, 'failed', 'style-src-elem'],
      ['font', `${site.origin}/font`, 'threw NetworkError', 'font-src'],
      ['websocket', `${ws}/websocket`, 'threw SecurityError', 'connect-src'],
      ['eventsource', `${site.origin}/eventsource`, 'threw SecurityError', 'connect-src'],
      ['media', `${site.origin}/media`, 'failed', 'media-src'],
    ];
    for (const [way, url, outcome, directive] of cases) {
      await app.run(() => {
        window.violations.length = 0;
      });
      assert.equal(await app.run(reach, way, url), outcome, way);
      assert.deepEqual(await app.run(() => window.violations), [`${directive} ${url}`], way);
    }
    assert.deepEqual(site.seen, []);
  });

  test('the window keeps its styles and fonts and prints a PDF, all from its own scheme', async () => {
    const project = path.join(work, 'proj');
    await mkdir(project);
    await writeFile(path.join(project, 'main.c'), 'int main(void) {\n  return 0; // 程序\n}\n');
    await app.run(() => {
      window.violations.length = 0;
    });
    const look = await app.run(() => {
      // The code face comes from the page's own font rules: a Courier-metric face would be 0.6 em.
      const span = Object.assign(document.createElement('span'), { textContent: 'M'.repeat(10) });
      span.style.cssText = "font: 100px 'Quirewise Code'; position: absolute; white-space: pre;";
      document.body.append(span);
      const advance = span.getBoundingClientRect().width / 1000;
      span.remove();
      return { background: getComputedStyle(document.body).backgroundColor, narrowCodeFace: advance <= 0.583 };
    });
    assert.deepEqual(look, { background: 'rgb(243, 245, 248)', narrowCodeFace: true });

    const outcome = await app.run(runInWindow, { directory: project, format: 'pdf', name: 'Foo', version: 'V1' });
    const saved = path.join(realpathSync(project), 'FooV1程序鉴别材料.pdf');
    assert.deepEqual(outcome.final[0], ['success', `已保存：${saved}`]);
    const text = execFileSync('pdftotext', [saved, '-'], { encoding: 'utf8' }).normalize('NFKC');
    assert.match(text, /^Foo V1\n\nint main\(void\) \{\nreturn 0;\n\}\n/);
    assert.deepEqual(await app.run(() => window.violations), []);
    assert.deepEqual(site.seen, []);
  });
});
