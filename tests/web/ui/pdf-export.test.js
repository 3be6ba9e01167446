import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installPrintRoot, exportPdf, refuseEmptySelection } from '../../../web/ui/pdf-export.js';
import { buildPrintHtml } from '../../../web/writers/print-page.js';
import { paginate } from '../../../web/engine/layout.js';
import { installPage, removePage } from './dom.js';
import { installFakeHost, removeFakeHost } from './fake-host.js';

beforeEach(() => installPage('<div id="app"><main class="desktop-app">window</main></div>'));
afterEach(async () => {
  removeFakeHost();
  await removePage();
});

const printPage = (lines = ['int main() {', '}'], options = {}) =>
  buildPrintHtml(paginate(lines, { headerEnabled: true, softwareName: 'Foo', softwareVersion: 'V1' }), options);

const roots = () => document.querySelectorAll('#qvr-print-root');
const styles = () => document.querySelectorAll('#qvr-print-style');

test('the print style puts the page rule first and keeps the rest for print only', () => {
  const smallPage =
    '<html><head><style>@page  {size: A4;}\n.page { height: 297mm; }\n.x { min-height: 297mm; }</style></head>' +
    '<body>\n <section class="page">p</section>\n</body></html>';
  installPrintRoot(smallPage);
  assert.equal(
    styles()[0].textContent,
    [
      '@page  {size: A4;}',
      '@media screen {',
      '  #qvr-print-root { display: none; }',
      '}',
      '@media print {',
      '  \n.page { height: 290mm; }\n.x { min-height: 290mm; }',
      '  body > *:not(#qvr-print-root) { display: none !important; }',
      '  #qvr-print-root { display: block !important; }',
      '}',
    ].join('\n'),
  );
  assert.equal(roots()[0].innerHTML, '<section class="page">p</section>');
});

test('installing the print page adds one root and one style at the ends of body and head', () => {
  const html = printPage();
  installPrintRoot(html);
  const style = document.head.lastElementChild;
  const root = document.body.lastElementChild;
  assert.equal(style.id, 'qvr-print-style');
  assert.equal(root.id, 'qvr-print-root');
  assert.ok(style.textContent.startsWith('@page { size: A4 portrait; margin: 0; }\n@media screen {'));
  assert.ok(style.textContent.includes('height: 290mm;'));
  assert.ok(!style.textContent.includes('297mm'));
  assert.equal(style.textContent.match(/@page/g).length, 1);
  assert.deepEqual(
    [...root.querySelectorAll('section.page .line')].map((line) => line.textContent),
    ['int main() {', '}'],
  );
  assert.equal(document.querySelector('#app').textContent, 'window', 'the window itself is untouched');
});

test('installing again, or over leftovers of an export that never finished, leaves exactly one of each', () => {
  document.head.insertAdjacentHTML('beforeend', '<style id="qvr-print-style">old</style>');
  document.body.insertAdjacentHTML('afterbegin', '<div id="qvr-print-root">old</div>');
  installPrintRoot(printPage(['first']));
  const remove = installPrintRoot(printPage(['second']));
  assert.equal(roots().length, 1);
  assert.equal(styles().length, 1);
  assert.equal(roots()[0].querySelector('.line').textContent, 'second');
  remove();
  assert.equal(roots().length + styles().length, 0);
  remove();
  assert.equal(document.querySelector('#app').textContent, 'window');
});

test('a print page without a style or a page rule is still installed', () => {
  const cases = [
    { html: '<p>a</p>', style: '' },
    { html: '<head><style>.page { height: 297mm; }</style></head><body><p>a</p></body>', style: '.page { height: 290mm; }' },
  ];
  for (const { html, style } of cases) {
    const remove = installPrintRoot(html);
    const text = styles()[0].textContent;
    assert.ok(text.startsWith('\n@media screen {'), html);
    assert.ok(text.includes(`@media print {\n  ${style}\n  body >`), html);
    assert.equal(roots()[0].innerHTML, '<p>a</p>', html);
    remove();
  }
});

test('an export keeps the print root while the host prints and removes it whatever the answer', async () => {
  const cases = [
    { name: 'saved', answer: () => '/p/FooV1程序鉴别材料.pdf', path: '/p/FooV1程序鉴别材料.pdf' },
    {
      name: 'name refused',
      answer: ({ fileName }) => {
        throw new Error(`Invalid file name: ${fileName}`);
      },
      failure: 'Invalid file name: ../x.pdf',
    },
    {
      name: 'print failed',
      answer: () => {
        throw new Error('PrintToPdf: Printer not found');
      },
      failure: 'PrintToPdf: Printer not found',
    },
  ];
  for (const { name, answer, path, failure } of cases) {
    const seen = [];
    const host = installFakeHost({
      save_pdf_in_directory: (args) => {
        seen.push({ roots: roots().length, styles: styles().length, lines: roots()[0]?.querySelectorAll('.line').length });
        return answer(args);
      },
    });
    const fileName = failure?.startsWith('Invalid') ? '../x.pdf' : 'FooV1程序鉴别材料.pdf';
    const outcome = exportPdf(printPage(), { directory: '/p', filename: fileName });
    if (failure) {
      await assert.rejects(outcome, { message: failure }, name);
    } else {
      assert.deepEqual(await outcome, { path }, name);
    }
    assert.deepEqual(host.calls, [{ command: 'save_pdf_in_directory', args: { directory: '/p', fileName } }], name);
    assert.deepEqual(seen, [{ roots: 1, styles: 1, lines: 2 }], name);
    assert.equal(roots().length + styles().length, 0, name);
  }
});

test('an empty selection is refused before anything is printed', () => {
  const cases = [
    { name: 'no lines', model: paginate([], {}), refused: true },
    { name: 'no model', model: undefined, refused: true },
    { name: 'one line', model: paginate(['x'], {}), refused: false },
  ];
  for (const { name, model, refused } of cases) {
    if (refused) assert.throws(() => refuseEmptySelection(model), { message: 'No source lines selected' }, name);
    else assert.doesNotThrow(() => refuseEmptySelection(model), name);
  }
});
