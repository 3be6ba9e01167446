import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pdfHeaderText, defaultPdfName } from '../../../web/ui/services.js';

test('the PDF takes the Word rules for its name and its page header', () => {
  const cases = [
    { options: { softwareName: 'Foo', softwareVersion: 'V1', headerEnabled: true }, name: 'FooV1程序鉴别材料.pdf', header: 'Foo V1 程序鉴别材料' },
    { options: { softwareName: 'Foo', softwareVersion: 'V1', headerEnabled: false }, name: 'FooV1程序鉴别材料.pdf', header: 'Foo V1' },
    { options: { softwareName: '', softwareVersion: 'V1', headerEnabled: true }, name: 'code.pdf', header: 'V1 程序鉴别材料' },
    { options: { softwareName: '', softwareVersion: '', headerEnabled: false }, name: 'code.pdf', header: '' },
    { options: { softwareName: 'a:b', softwareVersion: '2.docx', headerEnabled: false }, name: 'a_b2.docx程序鉴别材料.pdf', header: 'a:b 2.docx' },
  ];
  for (const { options, name, header } of cases) {
    assert.equal(defaultPdfName(options), name, JSON.stringify(options));
    assert.equal(pdfHeaderText(options), header, JSON.stringify(options));
  }
});
