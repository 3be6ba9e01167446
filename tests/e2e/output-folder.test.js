// The PDF road against what others may do to the folder it saves into: another user
// who may write there (a shared project folder) can neither read the document while it
// is printed nor make the print write elsewhere or wait, and a folder moved away during
// the print keeps no temporary.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { automationBinary, startApp } from './harness.js';
import { installPrintPages } from './print-pages.js';

const attackerBinary = path.join(path.dirname(automationBinary), '../../tests/e2e/folder-attacker');
const pdfPages = (file) => Number(/^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [file], { encoding: 'utf8' }))[1]);
const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Starts the folder attacker (another user) on `directory`; null where it cannot run as
// another user here. `stop` ends it and gives its deeds.
async function startAttacker(directory, document, victim, mode) {
  const attacker = spawn(attackerBinary, [directory, document, victim, mode], { stdio: ['pipe', 'pipe', 'inherit'] });
  let said = '';
  attacker.stdout.on('data', (chunk) => {
    said += chunk;
  });
  const ended = new Promise((resolve) => attacker.once('exit', resolve));
  while (!said.includes('ready\n')) {
    if (attacker.exitCode !== null) return null;
    await Promise.race([delay(10), ended]);
  }
  return {
    async stop() {
      attacker.stdin.end();
      await ended;
      return said.slice(said.indexOf('ready\n') + 6).split('\n').filter(Boolean);
    },
  };
}

const exportPdf = (directory, fileName) =>
  window.quirewiseHost.invoke('save_pdf_in_directory', { directory, fileName }).then(
    (value) => ['answered', value],
    (error) => ['refused', error.message],
  );

describe('the folder a PDF is saved into', () => {
  let app;
  let work;
  before(async () => {
    work = mkdtempSync(path.join(tmpdir(), 'qw-output-folder-'));
    chmodSync(work, 0o755);
    // A frozen window shows as a script that never returns.
    app = await startApp({ scriptTimeoutMs: 30000 });
    await app.waitFor(() => document.querySelector('button.primary'));
    await app.run(installPrintPages, 'attacked', 20);
  });
  after(async () => {
    await app?.quit();
    rmSync(work, { recursive: true, force: true });
  });

  for (const mode of ['link', 'fifo']) {
    test(`another user who swaps what is printed for a ${mode} neither reads it nor redirects it`, async (t) => {
      const shared = mkdtempSync(path.join(work, `shared-${mode}-`));
      chmodSync(shared, 0o777);
      const vault = mkdtempSync(path.join(work, 'vault-'));
      chmodSync(vault, 0o700);
      const secret = path.join(vault, 'secret');
      writeFileSync(secret, 'secret', { mode: 0o600 });
      const attacker = await startAttacker(shared, 'doc.pdf', secret, mode);
      if (!attacker) {
        t.skip('no other user to attack with here');
        return;
      }
      const answers = [];
      let deeds;
      try {
        for (let round = 0; round < 3; round += 1) answers.push(await app.run(exportPdf, shared, 'doc.pdf'));
      } finally {
        deeds = await attacker.stop();
      }
      assert.deepEqual(answers, Array(3).fill(['answered', path.join(shared, 'doc.pdf')]));
      assert.deepEqual(deeds.filter((deed) => !deed.startsWith('swapped ')), [], 'nothing was read or written into');
      assert.ok(deeds.length >= 1, 'the attack took place');
      assert.equal(readFileSync(secret, 'utf8'), 'secret');
      assert.equal(pdfPages(path.join(shared, 'doc.pdf')), 20);
      assert.equal(await app.run(() => document.title), 'quirewise');
    });
  }

  test('a folder moved away during the print keeps no temporary', async () => {
    await app.run(installPrintPages, 'moved', 200);
    const project = mkdtempSync(path.join(work, 'project-'));
    const moved = `${project}-moved`;
    await app.run((directory, fileName) => {
      window.movedOutcome = window.quirewiseHost.invoke('save_pdf_in_directory', { directory, fileName }).then(
        (value) => ['answered', value],
        (error) => ['refused', error.message],
      );
      return true;
    }, project, 'code.pdf');
    const temporary = (names) => names.filter((name) => name.startsWith('.quirewise-'));
    for (const deadline = Date.now() + 10000; temporary(readdirSync(project)).length === 0; await delay(5)) {
      assert.ok(Date.now() < deadline, 'no export under way');
    }
    renameSync(project, moved);
    assert.deepEqual(await app.run(() => window.movedOutcome), ['refused', 'No such file or directory (os error 2)']);
    assert.deepEqual(readdirSync(moved), []);
    await app.run(installPrintPages, 'attacked', 20);
  });
});
