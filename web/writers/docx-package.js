// Turns a page model into the bytes of a Word document: a fresh copy of the template
// with its main document replaced, a header part when the header or page numbers are
// on, and the request to update fields when page numbers are on.

import { buildDocumentXml, buildHeaderXml } from './docx-markup.js';
import { loadTemplate } from './docx-template.js';

const DOCUMENT_PART = 'word/document.xml';
const SETTINGS_PART = 'word/settings.xml';
const HEADER_PART = 'word/header1.xml';
const DOCUMENT_RELS_PART = 'word/_rels/document.xml.rels';
const CONTENT_TYPES_PART = '[Content_Types].xml';
const HEADER_REL_TYPE = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/header';
const HEADER_CONTENT_TYPE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml';

// Children of w:settings that the schema places after w:updateFields; the setting goes
// in front of the first of them so the part keeps the schema's element order.
const SETTINGS_AFTER_UPDATE_FIELDS = [
  'w:hdrShapeDefaults', 'w:footnotePr', 'w:endnotePr', 'w:compat', 'w:docVars', 'w:rsids',
  'm:mathPr', 'w:attachedSchema', 'w:themeFontLang', 'w:clrSchemeMapping',
  'w:doNotIncludeSubdocsInStats', 'w:doNotAutoCompressPictures', 'w:forceUpgrade', 'w:captions',
  'w:readModeInkLockDown', 'w:smartTagType', 'sl:schemaLibrary', 'w:shapeDefaults',
  'w:doNotEmbedSmartTags', 'w:decimalSymbol', 'w:listSeparator',
];
const SETTINGS_AFTER_PATTERN = new RegExp(`<(?:${SETTINGS_AFTER_UPDATE_FIELDS.join('|')})[\\s/>]`);

const ERROR_NO_LINES = 'No source lines selected';
const ERROR_HEADER_NEEDS_NAME = 'Software name and version are required when the header is enabled';

export class DocxError extends Error {
  constructor(message, errors = []) {
    super(message);
    this.name = 'DocxError';
    this.errors = errors ?? [];
  }
}

const given = (value) => value !== undefined && value !== null;
const firstGiven = (...values) => values.find(given);

/** Checks the model and options and settles the header settings the export uses. */
export function validateForDocx(model, options = {}) {
  const header = model?.header ?? {};
  const enabled = Boolean(firstGiven(options?.headerEnabled, header.enabled) ?? false);
  const softwareName = firstGiven(options?.softwareName, header.softwareName) ?? '';
  const softwareVersion = firstGiven(options?.softwareVersion, header.softwareVersion) ?? '';

  const errors = [];
  if (!model || !Array.isArray(model.pages) || model.totalLines === 0) errors.push(ERROR_NO_LINES);
  if (enabled && (String(softwareName).trim() === '' || String(softwareVersion).trim() === '')) {
    errors.push(ERROR_HEADER_NEEDS_NAME);
  }
  return { valid: errors.length === 0, errors, header: { enabled, softwareName, softwareVersion } };
}

async function readPart(zip, path) {
  const entry = zip.file(path);
  if (!entry) throw new Error(`Word template is missing ${path}`);
  return entry.async('string');
}

const utf8 = new TextEncoder();

// Stored as UTF-8 without a byte-order mark; no folder entries are made for the path.
// The text is encoded whole here: the zip library would encode a string in chunks of
// 16,384 UTF-16 units and split a surrogate pair that straddles a chunk's end.
function storePart(zip, path, text) {
  zip.file(path, utf8.encode(text), { createFolders: false });
}

function insertBefore(text, marker, insertion, partName) {
  const at = text.indexOf(marker);
  if (at < 0) throw new Error(`Word template ${partName} is missing ${marker}`);
  return text.slice(0, at) + insertion + text.slice(at);
}

/** Adds word/header1.xml with its relationship and content type; returns the new relationship id. */
export async function addHeaderPart(zip, headerXml) {
  const rels = await readPart(zip, DOCUMENT_RELS_PART);
  let largest = 0;
  for (const match of rels.matchAll(/\sId\s*=\s*(["'])rId(\d+)\1/g)) {
    largest = Math.max(largest, Number(match[2]));
  }
  const rid = `rId${largest + 1}`;
  storePart(
    zip,
    DOCUMENT_RELS_PART,
    insertBefore(
      rels,
      '</Relationships>',
      `<Relationship Id="${rid}" Type="${HEADER_REL_TYPE}" Target="header1.xml"/>`,
      DOCUMENT_RELS_PART,
    ),
  );

  const types = await readPart(zip, CONTENT_TYPES_PART);
  storePart(
    zip,
    CONTENT_TYPES_PART,
    insertBefore(
      types,
      '</Types>',
      `<Override PartName="/${HEADER_PART}" ContentType="${HEADER_CONTENT_TYPE}"/>`,
      CONTENT_TYPES_PART,
    ),
  );

  storePart(zip, HEADER_PART, headerXml);
  return rid;
}

/** Asks the word processor to update fields (the PAGE field) when it opens the document. */
export async function enableUpdateFields(zip) {
  const settings = await readPart(zip, SETTINGS_PART);
  if (settings.includes('w:updateFields')) return;
  const setting = '<w:updateFields w:val="true"/>';
  const follower = settings.search(SETTINGS_AFTER_PATTERN);
  const updated =
    follower >= 0
      ? settings.slice(0, follower) + setting + settings.slice(follower)
      : insertBefore(settings, '</w:settings>', setting, SETTINGS_PART);
  storePart(zip, SETTINGS_PART, updated);
}

/** The bytes of the Word document for a page model; fails with DocxError on invalid input. */
export async function generateDocx(model, options = {}) {
  const validation = validateForDocx(model, options);
  if (!validation.valid) throw new DocxError(validation.errors.join('; '), validation.errors);

  const zip = await loadTemplate();
  const templateDocument = await readPart(zip, DOCUMENT_PART);

  const pageNumberEnabled = options?.pageNumberEnabled === true;
  const { header } = validation;
  let headerRid = null;
  if (header.enabled || pageNumberEnabled) {
    const headerXml = buildHeaderXml({ ...header, pageNumberEnabled, pageCount: model.pageCount });
    headerRid = await addHeaderPart(zip, headerXml);
    if (pageNumberEnabled) await enableUpdateFields(zip);
  }

  const documentXml = buildDocumentXml(templateDocument, model, {
    headerRid,
    overflowStrategy: options?.overflowStrategy ?? 'truncate',
    tabWidth: options?.tabWidth ?? 4,
  });
  storePart(zip, DOCUMENT_PART, documentXml);

  return zip.generateAsync({
    type: 'uint8array',
    compression: 'DEFLATE',
    compressionOptions: { level: 6 },
  });
}
