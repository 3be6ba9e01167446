// The shell: the page mounts from the compiled-in assets, the bridge answers, and the
// view stays on the app's own scheme.
import assert from 'node:assert/strict';
import { mkdtemp, rm, stat, symlink, writeFile } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.js';

// A foreign site that would load if the view let it: every request and every connection
// is recorded.
async function startForeignSite() {
  const requests = [];
  const connections = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    response.writeHead(200, { 'content-type': 'text/html' });
    response.end('<!doctype html><title>foreign</title><script>window.webkit?.messageHandlers?.quirewise?.postMessage({command: "nope", payload: "{}"})</script>');
  });
  server.on('connection', () => connections.push(requests.length));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, requests, connections, close: () => server.close() };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 400));

describe('application shell', () => {
  let app;
  let foreign;
  before(async () => {
    foreign = await startForeignSite();
    app = await startApp();
  });
  after(async () => {
    await app?.quit();
    foreign?.close();
  });

  test('page, script and style sheet load from the compiled-in assets', async () => {
    const page = await app.run(() => ({
      url: location.href,
      mounted: document.getElementById('app')?.hasChildNodes() ?? false,
      background: getComputedStyle(document.body).backgroundColor,
      title: document.title,
    }));
    assert.deepEqual(page, {
      url: 'quirewise://app/index.html',
      mounted: true,
      background: 'rgb(243, 245, 248)',
      title: 'quirewise',
    });
  });

  test('every asset is served with its content type, and nothing else is served', async () => {
    const served = await app.run(async () => {
      const answer = async (path) => {
        try {
          const response = await fetch(path);
          return { status: response.status, type: response.headers.get('content-type') };
        } catch (error) {
          return { failed: error.name };
        }
      };
      const paths = ['/index.html', '/assets/index-Bp4I8PQm.js', '/assets/index-C0D_LHXN.css', '/missing.js', '/'];
      return Object.fromEntries(await Promise.all(paths.map(async (path) => [path, await answer(path)])));
    });
    assert.deepEqual(served, {
      '/index.html': { status: 200, type: 'text/html; charset=utf-8' },
      '/assets/index-Bp4I8PQm.js': { status: 200, type: 'text/javascript' },
      '/assets/index-C0D_LHXN.css': { status: 200, type: 'text/css' },
      '/missing.js': { failed: 'TypeError' },
      '/': { failed: 'TypeError' },
    });
  });

  test('the window never gets smaller than 680 by 600 and can grow', async () => {
    assert.deepEqual(await app.run(() => ({ width: innerWidth, height: innerHeight })), { width: 740, height: 640 });
    const cases = [
      [300, 200, { width: 680, height: 600 }],
      [690, 610, { width: 690, height: 610 }],
      [1200, 900, { width: 1200, height: 900 }],
    ];
    for (const [width, height, expected] of cases) {
      assert.deepEqual(await app.resize(width, height), expected, `${width}x${height}`);
    }
  });

  test('an unknown command is refused with the host text', async () => {
    // A lone surrogate is shown as U+FFFD, the way names that are not text are.
    const cases = [
      ['nope', 'nope'], ['LIST_PROJECT_FILES', 'LIST_PROJECT_FILES'], ['list_project_files ', 'list_project_files '],
      ['list_project_files\u0000', 'list_project_files\u0000'], ['list_project_files\ud800xyz', 'list_project_files\ufffdxyz'],
      ['list\ud800', 'list\ufffd'], ['\udc00', '\ufffd'], ['read_project_file\udfff', 'read_project_file\ufffd'],
    ];
    for (const [name, shown] of cases) {
      const outcome = await app.run(async (command) => {
        try {
          await window.quirewiseHost.invoke(command, {});
          return { settled: 'resolved' };
        } catch (error) {
          return { settled: 'rejected', isError: error instanceof Error, message: error.message };
        }
      }, name);
      assert.deepEqual(outcome, { settled: 'rejected', isError: true, message: `Command ${shown} not found` });
    }
  });

  test('a command name or payload that is not well-formed text runs nothing', async () => {
    const root = await mkdtemp(path.join(os.tmpdir(), 'quirewise-bridge-'));
    try {
      const target = path.join(root, 'written.docx');
      const payload = JSON.stringify({ path: target, bytes: [1] });
      const cases = [
        // Through the page's entry, and posted to the handler past it.
        ['entry', 'save_output_file\ud800', `Command save_output_file\ufffd not found`],
        ['posted', 'save_output_file\ud800', `Command save_output_file\ufffd not found`],
        ['posted with a cut payload', 'save_output_file', 'malformed command message', `${payload}\ud800`],
      ];
      for (const [how, command, message, rawPayload] of cases) {
        const outcome = await app.run(async (how, command, args, rawPayload) => {
          try {
            if (how === 'entry') return { resolved: await window.quirewiseHost.invoke(command, args) };
            const reply = await window.webkit.messageHandlers.quirewise.postMessage({
              command,
              payload: rawPayload ?? JSON.stringify(args),
            });
            return { reply };
          } catch (error) {
            return { message: error.message };
          }
        }, how, command, { path: target, bytes: [1] }, rawPayload ?? null);
        const answer = outcome.reply?.error ?? outcome.message;
        assert.equal(answer, message, how);
        await assert.rejects(stat(target), { code: 'ENOENT' }, `${how}: nothing was written`);
      }
    } finally {
      await rm(root, { recursive: true, force: true });
    }
  });

  test('a reply that does not arrive fails the call instead of giving nothing', async () => {
    // As WebKit delivers a reply that it could not carry.
    const outcome = await app.run(async () => {
      const channel = window.webkit.messageHandlers.quirewise;
      const post = channel.postMessage;
      channel.postMessage = async () => undefined;
      try {
        return { resolved: String(await window.quirewiseHost.invoke('read_project_file', { root: '/', path: 'x' })) };
      } catch (error) {
        return { message: error.message };
      } finally {
        channel.postMessage = post;
      }
    });
    assert.deepEqual(outcome, { message: 'No reply from the host arrived for read_project_file' });
  });

  test('a refusal reaches the page as the whole host text', async () => {
    const root = await mkdtemp(path.join(os.tmpdir(), 'quirewise-bridge-'));
    try {
      // A file name that is not UTF-8, reached through a link whose name is.
      await writeFile(Buffer.concat([Buffer.from(root + '/'), Buffer.from([0xff, 0x2e, 0x63])]), '');
      await symlink(Buffer.from([0xff, 0x2e, 0x63]), path.join(root, 'link'));
      const cases = [
        ['open_output_directory', { path: 'a\u0000b' }, 'File does not exist: a\u0000b'],
        ['list_project_files', { root: path.join(root, 'link') },
          `Project root is not a directory: ${root}/\ufffd.c`],
        ['no\u0000pe', {}, 'Command no\u0000pe not found'],
      ];
      for (const [command, args, message] of cases) {
        const outcome = await app.invoke(command, args);
        assert.deepEqual(outcome, { ok: false, message, name: 'Error' }, command);
      }
    } finally {
      await rm(root, { recursive: true, force: true });
    }
  });

  test('byte replies reach the page as exactly the bytes of the file', async () => {
    const root = await mkdtemp(path.join(os.tmpdir(), 'quirewise-bridge-'));
    try {
      const everyByte = Uint8Array.from({ length: 1024 }, (_, i) => (i * 37 + 11) % 256);
      const text = Buffer.from('中文 text\n\u0000end', 'utf8');
      // Several MiB in one reply, the lengths around a three-byte group's edge, and
      // all-ASCII contents (control characters too) beside ones with a single high byte.
      const large = Uint8Array.from({ length: (5 << 20) + 1 }, (_, i) => (i * 31 + 7) & 0xff);
      const largeAscii = Uint8Array.from({ length: 3 << 20 }, (_, i) => (i * 31 + 7) & 0x7f);
      const ascii = Buffer.from('int x;\t\r\n\u0001\u007f}\n');
      const cases = [
        ['every-byte.bin', everyByte],
        ['text.c', text],
        ['empty.c', new Uint8Array(0)],
        ['nul.bin', Uint8Array.of(0)],
        ['high.bin', Uint8Array.of(0xff, 0x80)],
        ['three.bin', Uint8Array.of(0xfb, 0xef, 0xbe)],
        ['large.bin', large],
        ['ascii.c', ascii],
        ['high-last.c', Buffer.concat([largeAscii.subarray(0, 4096), Uint8Array.of(0x80)])],
        ['large.txt', largeAscii],
      ];
      for (const [file, bytes] of cases) await writeFile(path.join(root, file), bytes);
      for (const [file, bytes] of cases) {
        const reply = await app.run(async (args) => {
          const value = await window.quirewiseHost.invoke('read_project_file', args);
          if (value instanceof Uint8Array) return { form: 'bytes', base64: value.toBase64() };
          if (typeof value !== 'string') return { form: typeof value };
          return { form: 'text', base64: Uint8Array.from(value, (unit) => unit.charCodeAt(0)).toBase64() };
        }, { root, path: file });
        // Bytes all below 0x80 come as the text of those bytes, any others as bytes.
        const form = bytes.every((byte) => byte < 0x80) ? 'text' : 'bytes';
        assert.deepEqual(reply, { form, base64: Buffer.from(bytes).toString('base64') }, file);
      }
    } finally {
      await rm(root, { recursive: true, force: true });
    }
  });

  test('the page cannot lead the view to another origin, nor open a connection to it', async () => {
    // Links on top of the window, where a pointer can click them.
    await app.run(() => {
      window.addForeignLink = (url, attributes) => {
        const a = Object.assign(document.createElement('a'), { href: url, textContent: 'foreign', className: 'foreign-link' }, attributes);
        a.style.cssText = 'position: fixed; left: 10px; top: 10px; z-index: 99999; padding: 10px; background: white;';
        document.body.append(a);
        return a;
      };
    });
    const cases = [
      ['location', (url) => { location.href = url; }],
      ['link', (url) => { window.addForeignLink(url).click(); }],
      ['link in a new window', (url) => { window.addForeignLink(url, { target: '_blank' }).click(); }],
      ['link with a ping', (url) => { window.addForeignLink(url, { ping: `${url}-ping` }).click(); }],
      ['clicked link', (url) => { window.addForeignLink(url); }, '.foreign-link'],
      ['clicked link in a new window', (url) => { window.addForeignLink(url, { target: '_blank' }); }, '.foreign-link'],
      ['new window', (url) => { window.open(url); }],
      ['frame', (url) => { const f = document.createElement('iframe'); f.src = url; document.body.append(f); }],
    ];
    for (const [how, lead, clicked] of cases) {
      await app.run(() => { window.stillHere = true; });
      await app.run(lead, `${foreign.origin}/${how.replaceAll(' ', '-')}`);
      if (clicked) await app.click(clicked);
      await app.run(settle);
      assert.equal(await app.run(() => window.stillHere === true && location.href), 'quirewise://app/index.html', how);
      await app.run(() => document.querySelectorAll('.foreign-link').forEach((a) => a.remove()));
      assert.deepEqual(foreign.requests, [], how);
      assert.deepEqual(foreign.connections, [], how);
    }
  });

  // WebKit connects ahead of a load that its own interface is asked for (WebDriver's here;
  // the app asks only for its own page): the load itself must still be refused.
  test('a load asked of the view itself (a dropped file, say) is refused', async () => {
    await app.run(() => { window.stillHere = true; });
    await app.navigate(`${foreign.origin}/dropped`).catch(() => {});
    await settle();
    assert.equal(await app.run(() => window.stillHere === true && location.href), 'quirewise://app/index.html');
    assert.deepEqual(foreign.requests, []);
  });
});
