// Drives the real application (its automation build) through WebKitWebDriver under the
// test's X display.
//
//   const app = await startApp();                 // or startApp({ withoutPermissionOverrides: true })
//   const title = await app.run(() => document.title);          // runs in the page, awaited
//   const reply = await app.invoke('list_project_files', { root }); // { ok, value } or { ok, message }
//   await app.click('a.link');                    // a pointer click on the element
//   await app.screenshot('/tmp/window.png');
//   await app.quit();
import { spawn } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const automationBinary = path.join(root, 'build/src/main/quirewise-automation');

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function request(base, method, route, body) {
  const response = await fetch(base + route, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = await response.json();
  if (!response.ok) {
    const { error, message } = reply.value ?? {};
    throw new Error(`WebDriver ${method} ${route}: ${error}: ${message}`);
  }
  return reply.value;
}

async function waitForDriver(base, driver) {
  for (let attempt = 0; attempt < 200; attempt += 1) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
    try {
      const status = await request(base, 'GET', '/status');
      if (status.ready) return;
    } catch {
      // not listening yet
    }
    await delay(50);
  }
  throw new Error('WebKitWebDriver did not start');
}

// Wraps `fn` (a function or the source of one) so that the page runs it, awaits it, and
// hands back { ok, value } or { ok: false, message }.
function pageScript(fn) {
  const source = typeof fn === 'function' ? fn.toString() : fn;
  return `const done = arguments[arguments.length - 1];
const args = arguments[0];
Promise.resolve().then(() => (${source})(...args)).then(
  (value) => done({ ok: true, value: value === undefined ? null : value }),
  (error) => done({ ok: false, message: error instanceof Error ? error.message : String(error),
                    name: error && error.name }));`;
}

// Root's overrides of permission bits; `withoutPermissionOverrides` starts the driver,
// and so the app, without them, so that a test run as root meets file modes as a user
// does (anyone else has none to drop).
const permissionOverrides = '-dac_override,-dac_read_search';

export async function startApp({ binary = automationBinary, scriptTimeoutMs = 120000, withoutPermissionOverrides = false, env } = {}) {
  const port = await freePort();
  const command = ['WebKitWebDriver', `--port=${port}`];
  if (withoutPermissionOverrides && process.getuid() === 0) {
    command.unshift('setpriv', `--inh-caps=${permissionOverrides}`, `--bounding-set=${permissionOverrides}`);
  }
  const driver = spawn(command[0], command.slice(1), { stdio: ['ignore', 'ignore', 'pipe'], env: env ?? process.env });
  let driverLog = '';
  driver.stderr.on('data', (chunk) => {
    driverLog += chunk;
  });
  const base = `http://127.0.0.1:${port}`;
  let session;
  try {
    await waitForDriver(base, driver);
    const created = await request(base, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: [] } } },
    });
    session = `/session/${created.sessionId}`;
    await request(base, 'POST', `${session}/timeouts`, { script: scriptTimeoutMs });
  } catch (error) {
    driver.kill();
    throw new Error(`${error.message}\n${driverLog}`);
  }

  async function runOutcome(fn, ...args) {
    return request(base, 'POST', `${session}/execute/async`, { script: pageScript(fn), args: [args] });
  }

  const app = {
    // Runs `fn(...args)` in the page and gives its (awaited) value; a failure in the page
    // rejects with an Error carrying the page's message.
    async run(fn, ...args) {
      const outcome = await runOutcome(fn, ...args);
      if (!outcome.ok) throw new Error(outcome.message);
      return outcome.value;
    },
    // Calls a host command through the page's invoke entry. A byte reply (a Uint8Array
    // in the page, or the text of bytes below 0x80) comes back as the array of its
    // numbers, the reply's JSON form.
    async invoke(command, args) {
      return runOutcome(
        async (name, payload) => {
          const value = await window.quirewiseHost.invoke(name, payload === null ? undefined : payload);
          if (name === 'read_project_file' && typeof value === 'string') return Array.from(value, (unit) => unit.charCodeAt(0));
          return value instanceof Uint8Array ? Array.from(value) : value;
        },
        command,
        args === undefined ? null : args,
      );
    },
    // Waits until `fn` is truthy in the page (polled), and gives its value.
    async waitFor(fn, { timeoutMs = 10000, ...rest } = {}) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const outcome = await runOutcome(fn, ...(rest.args ?? []));
        if (outcome.ok && outcome.value) return outcome.value;
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${fn}`);
        await delay(50);
      }
    },
    // Clicks the element that `selector` finds, with the pointer, as a user would.
    async click(selector) {
      const found = await request(base, 'POST', `${session}/element`, { using: 'css selector', value: selector });
      await request(base, 'POST', `${session}/element/${Object.values(found)[0]}/click`, {});
    },
    async url() {
      return request(base, 'GET', `${session}/url`);
    },
    // Asks the browser itself to load `url`, as a dropped file or link would.
    // A refused load never completes, so this gives up waiting after `timeoutMs`.
    async navigate(url, { timeoutMs = 3000 } = {}) {
      await request(base, 'POST', `${session}/timeouts`, { pageLoad: timeoutMs });
      return request(base, 'POST', `${session}/url`, { url });
    },
    // Asks for an outer window size; gives the page's viewport size after it.
    async resize(width, height) {
      await request(base, 'POST', `${session}/window/rect`, { width, height });
      await delay(200);
      return app.run(() => ({ width: window.innerWidth, height: window.innerHeight }));
    },
    async screenshot(file) {
      const png = await request(base, 'GET', `${session}/screenshot`);
      await writeFile(file, Buffer.from(png, 'base64'));
    },
    async quit() {
      try {
        await request(base, 'DELETE', session);
      } finally {
        driver.kill();
        if (driver.exitCode === null) await new Promise((resolve) => driver.once('exit', resolve));
      }
    },
  };
  try {
    // The page loads once the host has its request filter in place, which may be after
    // the session has begun.
    await app.waitFor(() => location.protocol === 'quirewise:' && document.readyState === 'complete');
  } catch (error) {
    await app.quit().catch(() => {});
    throw new Error(`${error.message}\n${driverLog}`);
  }
  return app;
}
