import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  invokeCommand,
  createProjectSource,
  pickProjectDirectory,
  pickSavePath,
  saveOutput,
  openOutputDirectory,
} from '../../../web/ui/bridge.js';
import { installFakeHost, removeFakeHost } from './fake-host.js';

afterEach(removeFakeHost);

const bytes = Uint8Array.of(0, 80, 75, 255);

test('wrappers send the commands and argument records the host expects', async () => {
  const cases = [
    {
      call: () => pickProjectDirectory(),
      reply: '/home/u/proj',
      sent: { command: 'pick_project_directory', args: {} },
      gives: '/home/u/proj',
    },
    {
      call: () => pickSavePath('a.docx'),
      reply: null,
      sent: { command: 'pick_save_path', args: { defaultName: 'a.docx', defaultDir: null } },
      gives: null,
    },
    {
      call: () => pickSavePath('a.docx', '/tmp/out'),
      reply: '/tmp/out/a.docx',
      sent: { command: 'pick_save_path', args: { defaultName: 'a.docx', defaultDir: '/tmp/out' } },
      gives: '/tmp/out/a.docx',
    },
    {
      call: () => openOutputDirectory('/p/x.docx'),
      reply: null,
      sent: { command: 'open_output_directory', args: { path: '/p/x.docx' } },
      gives: true,
    },
    {
      call: () => invokeCommand('list_project_files'),
      reply: { files: [], errors: [] },
      sent: { command: 'list_project_files', args: {} },
      gives: { files: [], errors: [] },
    },
  ];
  for (const { call, reply, sent, gives } of cases) {
    const host = installFakeHost({ [sent.command]: () => reply });
    assert.deepEqual(await call(), gives, sent.command);
    assert.deepEqual(host.calls, [sent], sent.command);
  }
});

test('saveOutput picks its road from the request', async () => {
  const wire = [0, 80, 75, 255];
  const cases = [
    {
      name: 'directory wins over path',
      request: { directory: '/p', path: '/elsewhere/x.docx', filename: 'x.docx', bytes },
      dialog: null,
      sent: [{ command: 'save_output_file_in_directory', args: { directory: '/p', fileName: 'x.docx', bytes: wire } }],
      gives: { path: '/p/x.docx' },
    },
    {
      name: 'a path without directory is written as given',
      request: { directory: '', path: '/q/y.docx', filename: 'x.docx', bytes },
      dialog: null,
      sent: [{ command: 'save_output_file', args: { path: '/q/y.docx', bytes: wire } }],
      gives: { path: '/q/y.docx' },
    },
    {
      name: 'neither asks the user, proposing the file name',
      request: { filename: 'x.docx', bytes },
      dialog: '/chosen/z.docx',
      sent: [
        { command: 'pick_save_path', args: { defaultName: 'x.docx', defaultDir: null } },
        { command: 'save_output_file', args: { path: '/chosen/z.docx', bytes: wire } },
      ],
      gives: { path: '/chosen/z.docx' },
    },
    {
      name: 'a cancelled dialog writes nothing',
      request: { directory: '', filename: 'x.docx', bytes },
      dialog: null,
      sent: [{ command: 'pick_save_path', args: { defaultName: 'x.docx', defaultDir: null } }],
      gives: {},
    },
    {
      name: 'an empty path writes nothing and asks nothing',
      request: { path: '', filename: 'x.docx', bytes },
      dialog: null,
      sent: [],
      gives: {},
    },
  ];
  for (const { name, request, dialog, sent, gives } of cases) {
    const host = installFakeHost({
      save_output_file_in_directory: ({ directory, fileName }) => `${directory}/${fileName}`,
      save_output_file: () => null,
      pick_save_path: () => dialog,
    });
    const saved = await saveOutput(request);
    assert.deepEqual(saved, gives, name);
    assert.equal(saved.path, gives.path, name);
    assert.deepEqual(host.calls, sent, name);
  }
});

test('the project source is bound to its root and turns byte arrays into bytes', async () => {
  const listing = { files: [{ path: 'a.c', name: 'a.c', extension: '.c', size: 3 }], errors: [] };
  const contents = { 'a.c': [105, 110, 116], 'empty.txt': [] };
  const host = installFakeHost({
    list_project_files: () => listing,
    read_project_file: ({ path }) => contents[path],
  });
  const source = createProjectSource('  /p  ');
  assert.deepEqual(await source.listFiles(), listing);
  const read = await source.readFile({ path: 'a.c', name: 'ignored', extension: '.x', size: 99 });
  assert.ok(read instanceof Uint8Array);
  assert.deepEqual(Array.from(read), [105, 110, 116]);
  const empty = await source.readFile({ path: 'empty.txt' });
  assert.ok(empty instanceof Uint8Array);
  assert.equal(empty.length, 0);
  // The shell hands bytes over as a Uint8Array already, and bytes all below 0x80 as
  // the text of those bytes; both pass unchanged.
  const handed = Uint8Array.of(0, 128, 255);
  host.handlers.read_project_file = () => handed;
  assert.deepEqual(await source.readFile({ path: 'b.bin' }), handed);
  for (const text of ['int x;\n', '\u0000\u0001\u007f', '']) {
    host.handlers.read_project_file = () => text;
    assert.equal(await source.readFile({ path: 'c.c' }), text);
  }
  assert.deepEqual(host.calls.slice(0, 4), [
    { command: 'list_project_files', args: { root: '  /p  ' } },
    { command: 'read_project_file', args: { root: '  /p  ', path: 'a.c' } },
    { command: 'read_project_file', args: { root: '  /p  ', path: 'empty.txt' } },
    { command: 'read_project_file', args: { root: '  /p  ', path: 'b.bin' } },
  ]);

  const original = listing.files[0];
  const copy = await source.readMetadata(original);
  assert.deepEqual(copy, original);
  copy.size = 0;
  copy.path = 'b.c';
  assert.equal(original.size, 3);
  assert.equal(original.path, 'a.c');
});

test('a rejection reaches the caller with exactly the host text', async () => {
  const texts = [
    'Invalid file name: ../x.docx',
    'Project root is not a directory: /etc/passwd',
    'No such file or directory (os error 2)',
    '',
  ];
  for (const text of texts) {
    for (const rejection of [new Error(text), text]) {
      installFakeHost({
        save_output_file_in_directory: () => {
          throw rejection;
        },
        read_project_file: () => {
          throw rejection;
        },
      });
      await assert.rejects(saveOutput({ directory: '/p', filename: 'x', bytes }), (error) => {
        assert.ok(error instanceof Error);
        assert.equal(error.message, text);
        return true;
      });
      await assert.rejects(createProjectSource('/p').readFile({ path: 'a' }), { message: text });
    }
  }
});

test('a reply not of the command\'s form is a failure, never a value', async () => {
  const cases = [
    ['read_project_file', undefined, 'Host reply to read_project_file is not bytes: undefined'],
    ['read_project_file', null, 'Host reply to read_project_file is not bytes: null'],
    ['read_project_file', { text: 'x' }, 'Host reply to read_project_file is not bytes: [object Object]'],
    ['read_project_file', [1, 256], 'Host reply to read_project_file is not bytes: [object Array]'],
    ['read_project_file', 'caf\u00e9', 'Host reply to read_project_file is not bytes: "caf\u00e9"'],
    ['read_project_file', 'x\u0080', 'Host reply to read_project_file is not bytes: "x\u0080"'],
    ['read_project_file', '\ud800', 'Host reply to read_project_file is not bytes: "\\ud800"'],
    ['read_project_file', 7, 'Host reply to read_project_file is not bytes: 7'],
    ['list_project_files', undefined, 'Host reply to list_project_files is not a project listing: undefined'],
    ['list_project_files', { files: [] }, 'Host reply to list_project_files is not a project listing: [object Object]'],
    ['list_project_files', { files: [], errors: [], rootIdentity: 7 }, 'Host reply to list_project_files is not a project listing: [object Object]'],
    ['read_project_files', [{ notCarried: 'yes' }], 'Host reply to read_project_files is not file readings: [object Array]'],
    ['pick_project_directory', undefined, 'Host reply to pick_project_directory is not a path or null: undefined'],
    ['pick_save_path', 7, 'Host reply to pick_save_path is not a path or null: 7'],
    ['save_output_file', undefined, 'Host reply to save_output_file is not null: undefined'],
    ['save_output_file_in_directory', null, 'Host reply to save_output_file_in_directory is not a path: null'],
    ['open_output_directory', '', 'Host reply to open_output_directory is not null: ""'],
    ['save_pdf_in_directory', undefined, 'Host reply to save_pdf_in_directory is not a path: undefined'],
  ];
  for (const [command, reply, message] of cases) {
    installFakeHost({ [command]: () => reply });
    await assert.rejects(invokeCommand(command, {}), { message }, `${command} ${message}`);
  }
  // The wrappers fail the same way: no TypedArray error, no empty file.
  installFakeHost({ read_project_file: () => undefined });
  await assert.rejects(createProjectSource('/p').readFile({ path: 'a' }), {
    message: 'Host reply to read_project_file is not bytes: undefined',
  });
});

test('readFiles reads many files in one call, each settling as its own read would', async () => {
  const files = [
    { path: 'a.c', name: 'a.c', extension: '.c', size: 3 },
    { path: 'x\uFFFD.c', name: 'x\uFFFD.c', extension: '.c', size: 1, rawPath: 'eP8uYw==' },
    { path: 'gone.c', name: 'gone.c', extension: '.c', size: 1 },
    { path: 'b.bin', name: 'b.bin', extension: '.bin', size: 3 },
    { path: 'list.c', name: 'list.c', extension: '.c', size: 2 },
    { path: 'empty.c', name: 'empty.c', extension: '.c', size: 0 },
  ];
  const handed = Uint8Array.of(0, 128, 255);
  const host = installFakeHost({
    read_project_files: () => ['int', '\u0000', { error: 'No such file or directory (os error 2)' }, handed, [104, 105], ''],
  });
  const settled = await Promise.allSettled(createProjectSource('/p').readFiles(files));
  assert.deepEqual(settled.map((outcome) => outcome.value ?? outcome.reason.message), [
    'int',
    '\u0000',
    'No such file or directory (os error 2)',
    handed,
    Uint8Array.of(104, 105),
    '',
  ]);
  assert.deepEqual(host.calls, [
    {
      command: 'read_project_files',
      args: {
        root: '/p',
        files: [{ path: 'a.c' }, { path: 'x\uFFFD.c', rawPath: 'eP8uYw==' }, { path: 'gone.c' }, { path: 'b.bin' }, { path: 'list.c' }, { path: 'empty.c' }],
      },
    },
  ]);
  assert.deepEqual(createProjectSource('/p').readFiles([]), []);
  assert.equal(host.calls.length, 1);

  // A rejected call, a reply of another form or one that leaves files unanswered fails
  // every file of the call with the same text.
  const two = files.slice(0, 2);
  const failures = [
    [() => { throw new Error('the page\'s web process ended before this call was answered'); }, 'the page\'s web process ended before this call was answered'],
    [() => undefined, 'Host reply to read_project_files is not file readings: undefined'],
    [() => ['a', { error: 5 }], 'Host reply to read_project_files is not file readings: [object Array]'],
    [() => ['a', [256]], 'Host reply to read_project_files is not file readings: [object Array]'],
    [() => ['a'], 'Host reply to read_project_files answers 1 of 2 files'],
  ];
  for (const [handler, message] of failures) {
    installFakeHost({ read_project_files: handler });
    const outcomes = await Promise.allSettled(createProjectSource('/p').readFiles(two));
    assert.deepEqual(outcomes.map((outcome) => outcome.reason?.message), [message, message]);
  }
});

test('once listed, every read names the listed folder and carries the run\'s bounds', async () => {
  const listing = { files: [{ path: 'a.c', name: 'a.c', extension: '.c', size: 3 }], errors: [], rootIdentity: '2049:77' };
  const replaced = 'The project folder was moved or replaced during the run: /p';
  const host = installFakeHost({
    list_project_files: () => listing,
    read_project_file: () => 'int',
    read_project_files: () => ['int', { notCarried: true }, { error: 'Permission denied (os error 13)' }],
  });
  const source = createProjectSource('/p');
  // Before the listing there is no identity to send; a bound that is no number is left out.
  await source.readFile({ path: '.quirewise.json' }, { maxFileSize: 5242880 });
  assert.deepEqual(await source.listFiles(), listing);
  await source.readFile({ path: 'a.c' }, { maxFileSize: 1000.5 });
  await source.readFile({ path: 'a.c' }, { maxFileSize: undefined });
  const three = [{ path: 'a.c' }, { path: 'grown.c' }, { path: 'locked.c' }];
  const settled = await Promise.allSettled(source.readFiles(three, { maxFileSize: 1000, byteBudget: 9 }));
  assert.deepEqual(settled.map((outcome) => outcome.value ?? outcome.reason.message), [
    'int',
    { notCarried: true },
    'Permission denied (os error 13)',
  ]);
  assert.deepEqual(host.calls.map(({ args }) => args), [
    { root: '/p', maxFileSize: 5242880, path: '.quirewise.json' },
    { root: '/p' },
    { root: '/p', rootIdentity: '2049:77', maxFileSize: 1000, path: 'a.c' },
    { root: '/p', rootIdentity: '2049:77', path: 'a.c' },
    { root: '/p', rootIdentity: '2049:77', maxFileSize: 1000, files: three, byteBudget: 9 },
  ]);
  // The host's refusal of a replaced folder marks the failure as the run's own, however
  // it arrives; any other failure is the file's.
  host.handlers.read_project_file = () => {
    throw new Error(replaced);
  };
  host.handlers.read_project_files = () => {
    throw new Error(replaced);
  };
  const failed = [source.readFile({ path: 'a.c' }), ...source.readFiles(three.slice(0, 1))];
  host.handlers.read_project_files = () => [{ error: replaced }];
  failed.push(...source.readFiles(three.slice(0, 1)));
  const failures = await Promise.allSettled(failed);
  assert.deepEqual(failures.map(({ reason }) => [reason.message, reason.stopsRun]), [
    [replaced, true],
    [replaced, true],
    [replaced, true],
  ]);
  assert.equal(settled[2].reason.stopsRun, undefined);
});

test('a page without the host entry fails clearly instead of with a type error', async () => {
  await assert.rejects(invokeCommand('list_project_files', { root: '/p' }), {
    message: 'quirewise host bridge is not available',
  });
});
