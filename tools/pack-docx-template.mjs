// Packs the Word template's readable parts (web/writers/docx-template-parts.js) into the
// base64 archive that the writer decodes. The front-end build puts the result in the
// bundle in place of web/writers/docx-template-packed.js; run from the sources, that
// module calls the same function.
import JSZip from 'jszip';
import { templateParts } from '../web/writers/docx-template-parts.js';

// A fixed entry time keeps the archive identical from one packing to the next.
const ENTRY_DATE = new Date(Date.UTC(2024, 0, 1));

export async function packTemplateBase64() {
  const zip = new JSZip();
  for (const [path, xml] of templateParts) {
    zip.file(path, xml, { createFolders: false, date: ENTRY_DATE });
  }
  const bytes = await zip.generateAsync({
    type: 'uint8array',
    compression: 'DEFLATE',
    compressionOptions: { level: 9 },
  });
  return Buffer.from(bytes).toString('base64');
}

/** The module that stands in the bundle for docx-template-packed.js. */
export async function packedTemplateModule() {
  return `export const TEMPLATE_BASE64 = ${JSON.stringify(await packTemplateBase64())};\n`;
}
