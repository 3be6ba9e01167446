// Packs the Word template's readable parts (web/writers/docx-template-parts.js) into the
// base64 archive that the writer decodes; generate-web-modules.mjs writes the result
// into web/generated/, where the writers import it.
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
