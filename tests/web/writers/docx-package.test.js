import { test } from 'node:test';
import assert from 'node:assert/strict';
import JSZip from 'jszip';
import {
  DocxError,
  generateDocx,
  validateForDocx,
  addHeaderPart,
  enableUpdateFields,
  loadTemplate,
  templateBytes,
  decodeBase64,
} from '../../../web/writers/index.js';
import { templateParts } from '../../../web/writers/docx-template-parts.js';
import { paginate } from '../../../web/engine/layout.js';
import {
  boundaryLines,
  boundaryListings,
  boundaryOffsets,
  characterCounts,
  documentXmlOf,
  templateDocumentXml,
} from '../../support/chunk-boundaries.js';

const lines = (count) => Array.from({ length: count }, (_, i) => `line ${i + 1}`);
const model = (count, header = {}) => paginate(lines(count), header);
const HEADER_OVERRIDE =
  '<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>';
const HEADER_RELATIONSHIP =
  '<Relationship Id="rId11" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>';
const UPDATE_FIELDS = '<w:updateFields w:val="true"/>';

const templatePart = (path) => templateParts.find(([name]) => name === path)[1];
const open = async (bytes) => JSZip.loadAsync(bytes);
const read = (zip, path) => zip.file(path).async('string');

test('validation settles the header from the options, else the model, and lists the problems in order', () => {
  const headerModel = model(3, { headerEnabled: true, softwareName: 'Foo', softwareVersion: 'V1' });
  const cases = [
    [model(3), {}, [], { enabled: false, softwareName: '', softwareVersion: '' }],
    [undefined, {}, ['No source lines selected'], { enabled: false, softwareName: '', softwareVersion: '' }],
    [{ totalLines: 3 }, {}, ['No source lines selected'], { enabled: false, softwareName: '', softwareVersion: '' }],
    [model(0), {}, ['No source lines selected'], { enabled: false, softwareName: '', softwareVersion: '' }],
    [
      model(0),
      { headerEnabled: true, softwareName: 'Foo', softwareVersion: ' ' },
      ['No source lines selected', 'Software name and version are required when the header is enabled'],
      { enabled: true, softwareName: 'Foo', softwareVersion: ' ' },
    ],
    [headerModel, {}, [], { enabled: true, softwareName: 'Foo', softwareVersion: 'V1' }],
    [headerModel, { headerEnabled: false, softwareVersion: '' }, [], { enabled: false, softwareName: 'Foo', softwareVersion: '' }],
    [
      headerModel,
      { softwareName: '\u3000' },
      ['Software name and version are required when the header is enabled'],
      { enabled: true, softwareName: '\u3000', softwareVersion: 'V1' },
    ],
    [headerModel, { headerEnabled: null, softwareName: null }, [], { enabled: true, softwareName: 'Foo', softwareVersion: 'V1' }],
    [model(3), { headerEnabled: true, softwareName: ' Foo ', softwareVersion: 'V1' }, [], { enabled: true, softwareName: ' Foo ', softwareVersion: 'V1' }],
  ];
  for (const [input, options, errors, header] of cases) {
    assert.deepEqual(validateForDocx(input, options), { valid: errors.length === 0, errors, header }, JSON.stringify(options));
  }
});

test('invalid input fails with DocxError carrying every problem', async () => {
  const cases = [
    [model(0), {}, ['No source lines selected']],
    [
      model(0),
      { headerEnabled: true, softwareName: 'Foo', softwareVersion: '' },
      ['No source lines selected', 'Software name and version are required when the header is enabled'],
    ],
    [model(5), { headerEnabled: true }, ['Software name and version are required when the header is enabled']],
  ];
  for (const [input, options, errors] of cases) {
    await assert.rejects(generateDocx(input, options), (error) => {
      assert.ok(error instanceof DocxError && error instanceof Error);
      assert.equal(error.name, 'DocxError');
      assert.equal(error.message, errors.join('; '));
      assert.deepEqual(error.errors, errors);
      return true;
    });
  }
  assert.deepEqual(new DocxError('x').errors, []);
});

test('the header part, its relationship and field updates appear exactly as switched', async () => {
  const cases = [
    { name: 'header and page numbers off', input: model(3), options: {}, header: null, updateFields: false },
    {
      name: 'header on',
      input: model(3),
      options: { headerEnabled: true, softwareName: 'Foo', softwareVersion: 'V1.0' },
      header: ['Foo V1.0 程序鉴别材料'],
      updateFields: false,
    },
    {
      name: 'page numbers on, header off',
      input: model(3),
      options: { softwareName: 'Foo', softwareVersion: 'V1.0', pageNumberEnabled: true },
      header: ['Foo V1.0', '1'],
      updateFields: true,
    },
    {
      name: 'page numbers only from the options, never from the model',
      input: model(3, { pageNumberEnabled: true }),
      options: {},
      header: null,
      updateFields: false,
    },
    {
      name: 'header switch and texts from the model',
      input: model(3, { headerEnabled: true, softwareName: 'M', softwareVersion: '2' }),
      options: { pageNumberEnabled: true },
      header: ['M 2 程序鉴别材料', '1'],
      updateFields: true,
    },
  ];
  for (const { name, input, options, header, updateFields } of cases) {
    const zip = await open(await generateDocx(input, options));
    const documentXml = await read(zip, 'word/document.xml');
    const rels = await read(zip, 'word/_rels/document.xml.rels');
    const types = await read(zip, '[Content_Types].xml');
    const settings = await read(zip, 'word/settings.xml');
    assert.ok(documentXml.includes('w:header="284"'), name);
    if (header === null) {
      assert.equal(zip.file('word/header1.xml'), null, name);
      assert.equal(rels, templatePart('word/_rels/document.xml.rels'), name);
      assert.equal(types, templatePart('[Content_Types].xml'), name);
      assert.ok(!documentXml.includes('headerReference'), name);
    } else {
      const headerXml = await read(zip, 'word/header1.xml');
      assert.deepEqual([...headerXml.matchAll(/<w:t[^>]*>([^<]*)<\/w:t>/g)].map((m) => m[1]), header, name);
      assert.ok(rels.endsWith(`${HEADER_RELATIONSHIP}</Relationships>`), name);
      assert.ok(types.endsWith(`${HEADER_OVERRIDE}</Types>`), name);
      assert.ok(documentXml.includes('<w:headerReference w:type="default" r:id="rId11"/><w:pgSz'), name);
    }
    if (updateFields) {
      assert.equal(settings, templatePart('word/settings.xml').replace('<w:hdrShapeDefaults>', `${UPDATE_FIELDS}<w:hdrShapeDefaults>`), name);
    } else {
      assert.equal(settings, templatePart('word/settings.xml'), name);
    }
  }
});

test('every export starts from the unchanged template', async () => {
  const options = { headerEnabled: true, softwareName: 'Foo', softwareVersion: '1', pageNumberEnabled: true };
  for (let round = 0; round < 2; round += 1) {
    const zip = await open(await generateDocx(model(60), options));
    const rels = await read(zip, 'word/_rels/document.xml.rels');
    assert.deepEqual([...rels.matchAll(/Id="(rId\d+)"/g)].map((m) => m[1]).slice(-2), ['rId10', 'rId11']);
    assert.equal((await read(zip, 'word/settings.xml')).split('w:updateFields').length, 2);
    assert.equal((await read(zip, '[Content_Types].xml')).split('/word/header1.xml').length, 2);
    assert.equal((await read(zip, 'word/document.xml')).match(/<w:p>/g).length, 60);
  }
});

test('the archive keeps the template parts, the template order and UTF-8 without byte-order marks', async () => {
  const bytes = await generateDocx(model(3, { headerEnabled: true, softwareName: 'Foo', softwareVersion: '1' }), {
    pageNumberEnabled: true,
  });
  assert.ok(bytes instanceof Uint8Array);
  const zip = await open(bytes);
  const names = Object.keys(zip.files);
  assert.deepEqual(names, [...templateParts.map(([path]) => path), 'word/header1.xml']);
  assert.ok(names.every((name) => !zip.files[name].dir));
  const changed = new Set(['word/document.xml', 'word/settings.xml', 'word/_rels/document.xml.rels', '[Content_Types].xml']);
  for (const [path, xml] of templateParts) {
    if (!changed.has(path)) assert.equal(await read(zip, path), xml, path);
  }
  for (const name of names) {
    const raw = await zip.file(name).async('uint8array');
    assert.notDeepEqual([...raw.slice(0, 3)], [0xef, 0xbb, 0xbf], name);
  }
});

test('the packed template holds exactly the readable template parts', async () => {
  // Packed from the readable parts as the front-end build packs them for the bundle.
  const zip = await loadTemplate();
  assert.deepEqual(Object.keys(zip.files), templateParts.map(([path]) => path));
  for (const [path, xml] of templateParts) assert.equal(await read(zip, path), xml, path);
  assert.notEqual(templateBytes(), templateBytes(), 'a fresh copy every call');
});

test('the template binds the page setup, the relationship ids and the layout settings', () => {
  const documentXml = templatePart('word/document.xml');
  assert.ok(documentXml.startsWith('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<w:document '));
  for (const prefix of ['wpc', 'mo', 'mc', 'mv', 'o', 'r', 'm', 'v', 'wp14', 'wp', 'w10', 'w', 'w14', 'wpg', 'wpi', 'wne', 'wps']) {
    assert.ok(documentXml.includes(` xmlns:${prefix}="`), prefix);
  }
  assert.match(documentXml, /<w:pgSz w:w="11906" w:h="16838"\/>/);
  assert.match(documentXml, /<w:pgMar w:top="567" w:right="1797" w:bottom="567" w:left="1803" w:header="851" w:footer="992" w:gutter="0"\/>/);
  assert.match(documentXml, /<w:docGrid w:type="lines" w:linePitch="312"\/>/);
  assert.ok(!/headerReference|footerReference|titlePg|pgNumType/.test(documentXml));

  const rels = templatePart('word/_rels/document.xml.rels');
  const targets = [...rels.matchAll(/Id="(rId\d+)" Type="[^"]*\/(\w+)" Target="([^"]+)"/g)].map((m) => m.slice(1).join(' '));
  assert.deepEqual(targets, [
    'rId1 customXml ../customXml/item1.xml',
    'rId2 customXml ../customXml/item2.xml',
    'rId3 styles styles.xml',
    'rId4 stylesWithEffects stylesWithEffects.xml',
    'rId5 settings settings.xml',
    'rId6 webSettings webSettings.xml',
    'rId7 footnotes footnotes.xml',
    'rId8 endnotes endnotes.xml',
    'rId9 fontTable fontTable.xml',
    'rId10 theme theme/theme1.xml',
  ]);

  const settings = templatePart('word/settings.xml');
  for (const setting of [
    '<w:defaultTabStop w:val="420"/>',
    '<w:characterSpacingControl w:val="compressPunctuation"/>',
    '<w:balanceSingleByteDoubleByteWidth/>',
    '<w:useFELayout/>',
    'w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="14"',
  ]) {
    assert.ok(settings.includes(setting), setting);
  }
  assert.ok(!settings.includes('updateFields'));

  // Every part but the relationships and the two custom XML items has an Override.
  const types = templatePart('[Content_Types].xml');
  const overridden = [...types.matchAll(/PartName="\/([^"]+)"/g)].map((m) => m[1]).sort();
  const expected = templateParts
    .map(([path]) => path)
    .filter((path) => !path.endsWith('.rels') && !/^customXml\/item\d\.xml$/.test(path) && path !== '[Content_Types].xml')
    .sort();
  assert.deepEqual(overridden, expected);
});

test('addHeaderPart takes the next relationship number and enableUpdateFields keeps the schema order', async () => {
  const relsCases = [
    ['<Relationships><Relationship Id="rId3" Target="a"/><Relationship Id="rId12" Target="b"/><Relationship Id="rIdX" Target="c"/></Relationships>', 'rId13'],
    ['<Relationships></Relationships>', 'rId1'],
    ["<Relationships><Relationship Id='rId7' Target='a'/><Relationship TargetId=\"rId99\"/></Relationships>", 'rId8'],
  ];
  for (const [rels, expected] of relsCases) {
    const zip = new JSZip();
    zip.file('word/_rels/document.xml.rels', rels, { createFolders: false });
    zip.file('[Content_Types].xml', '<Types></Types>', { createFolders: false });
    assert.equal(await addHeaderPart(zip, '<hdr/>'), expected);
    assert.equal(await read(zip, 'word/header1.xml'), '<hdr/>');
    assert.ok((await read(zip, 'word/_rels/document.xml.rels')).includes(`Id="${expected}"`));
    assert.equal(await read(zip, '[Content_Types].xml'), `<Types>${HEADER_OVERRIDE}</Types>`);
  }

  const settingsCases = [
    ['<w:settings><w:zoom/><w:compat/><w:decimalSymbol/></w:settings>', `<w:settings><w:zoom/>${UPDATE_FIELDS}<w:compat/><w:decimalSymbol/></w:settings>`],
    ['<w:settings><w:zoom/><w:compatSetting/></w:settings>', `<w:settings><w:zoom/><w:compatSetting/>${UPDATE_FIELDS}</w:settings>`],
    ['<w:settings><w:zoom/></w:settings>', `<w:settings><w:zoom/>${UPDATE_FIELDS}</w:settings>`],
    ['<w:settings><w:updateFields w:val="false"/></w:settings>', '<w:settings><w:updateFields w:val="false"/></w:settings>'],
  ];
  for (const [settings, expected] of settingsCases) {
    const zip = new JSZip();
    zip.file('word/settings.xml', settings, { createFolders: false });
    await enableUpdateFields(zip);
    assert.equal(await read(zip, 'word/settings.xml'), expected);
  }
});

test('decodeBase64 reads standard base64', () => {
  const cases = [
    ['', []],
    ['AA==', [0]],
    ['/+8=', [0xff, 0xef]],
    ['UEsDBA==', [0x50, 0x4b, 0x03, 0x04]],
  ];
  for (const [text, bytes] of cases) assert.deepEqual([...decodeBase64(text)], bytes);
});

test('characters outside the BMP stay whole wherever a part crosses the zip library\'s chunk ends', async () => {
  const template = await templateDocumentXml();
  const listings = await boundaryListings();
  assert.deepEqual([...new Set(listings.flatMap(({ covers }) => covers))].sort(), [...boundaryOffsets].sort());
  for (const { shape, covers } of listings) {
    const lines = boundaryLines(shape);
    const expected = documentXmlOf(template, lines);
    const bytes = await (await open(await generateDocx(paginate(lines)))).file('word/document.xml').async('uint8array');
    const stored = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    const where = `pairs at ${covers}`;
    assert.equal(stored.length, expected.length, where);
    assert.ok(stored === expected, where);
    assert.deepEqual(characterCounts(stored), characterCounts(lines.join('')), where);
  }
});
