// The output roads against what others may do to the folder they save into: another
// user who may write there (a shared project folder) can neither read the document
// while it is printed nor make the print write elsewhere or wait, one who may rename
// the folder cannot send the document into another folder put under its name, and a
// folder moved away during the print gets the document and keeps no temporary.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.js';
import { helperBinary, startOtherUser } from './other-user.js';
import { installPrintPages } from './print-pages.js';

const attackerBinary = helperBinary('folder-attacker');
const pdfPages = (file) => Number(/^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [file], { encoding: 'utf8' }))[1]);
const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Starts a print of code.pdf into `project`, its outcome kept in the page as
// window[outcomeName], and returns once its hidden folder is there.
async function startPrintUnderWay(app, project, outcomeName) {
  await app.run((directory, fileName, name) => {
    window[name] = window.quirewiseHost.invoke('save_pdf_in_directory', { directory, fileName }).then(
      (value) => ['answered', value],
      (error) => ['refused', error.message],
    );
    return true;
  }, project, 'code.pdf', outcomeName);
  const temporary = (names) => names.filter((name) => name.startsWith('.quirewise-'));
  for (const deadline = Date.now() + 10000; temporary(readdirSync(project)).length === 0; await delay(5)) {
    assert.ok(Date.now() < deadline, 'no export under way');
  }
}

// Starts the folder attacker (another user) on `directory`; null where it cannot run as
// another user here. `stop` ends it and gives its deeds.
const startAttacker = (directory, document, victim, mode) =>
  startOtherUser(attackerBinary, [directory, document, victim, mode]);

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

  // Another user who may write the project's parent moves the project away as the save
  // begins and puts a link to a folder of root's own in its place.
  for (const [command, fileName] of [
    ['save_output_file_in_directory', 'code.docx'],
    ['save_pdf_in_directory', 'code.pdf'],
  ]) {
    test(`${command} lands in the folder it began in, whatever takes its name since`, async (t) => {
      const parent = mkdtempSync(path.join(work, 'parent-'));
      chmodSync(parent, 0o777);
      const project = path.join(parent, 'proj');
      mkdirSync(project, { mode: 0o755 });
      const vault = mkdtempSync(path.join(work, 'vault-'));
      chmodSync(vault, 0o700);
      writeFileSync(path.join(vault, fileName), 'secret', { mode: 0o600 });
      const attacker = await startAttacker(project, fileName, vault, 'redirect');
      if (!attacker) {
        t.skip('no other user to attack with here');
        return;
      }
      let answer;
      let deeds;
      try {
        answer = await app.run(
          (name, directory, file) =>
            window.quirewiseHost.invoke(name, { directory, fileName: file, bytes: [80, 75] }).then(
              (value) => ['answered', value],
              (error) => ['refused', error.message],
            ),
          command,
          project,
          fileName,
        );
      } finally {
        deeds = await attacker.stop();
      }
      assert.deepEqual(answer, ['answered', path.join(project, fileName)]);
      assert.equal(deeds.length, 1);
      assert.match(deeds[0], /^redirected \.quirewise-/);
      assert.equal(readFileSync(path.join(vault, fileName), 'utf8'), 'secret');
      assert.deepEqual(readdirSync(vault), [fileName]);
      assert.deepEqual(readdirSync(`${project}.moved`), [fileName]);
    });
  }

  test('a folder moved away during the print gets the PDF and keeps no temporary', async () => {
    await app.run(installPrintPages, 'moved', 200);
    const project = mkdtempSync(path.join(work, 'project-'));
    const moved = `${project}-moved`;
    await startPrintUnderWay(app, project, 'movedOutcome');
    renameSync(project, moved);
    assert.deepEqual(await app.run(() => window.movedOutcome), ['answered', path.join(project, 'code.pdf')]);
    assert.deepEqual(readdirSync(moved), ['code.pdf']);
    assert.equal(pdfPages(path.join(moved, 'code.pdf')), 200);
    await app.run(installPrintPages, 'attacked', 20);
  });

  test('a folder removed during the print refuses the save without naming a path printed to', async () => {
    await app.run(installPrintPages, 'removed', 200);
    const project = mkdtempSync(path.join(work, 'removed-'));
    await startPrintUnderWay(app, project, 'removedOutcome');
    rmSync(project, { recursive: true, force: true });
    const [outcome, text] = await app.run(() => window.removedOutcome);
    // The print goes to a local folder first; the document cannot go where it began.
    assert.deepEqual([outcome, text], ['refused', 'No such file or directory (os error 2)']);
    await app.run(installPrintPages, 'attacked', 20);
  });
});
