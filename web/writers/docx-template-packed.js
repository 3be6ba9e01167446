// The packed Word template. The front-end build replaces this module with the archive
// itself, packed from docx-template-parts.js by tools/pack-docx-template.mjs, so the
// application carries only the packed form; run from the sources, as under Node, the
// same function packs the parts here.
import { packTemplateBase64 } from '../../tools/pack-docx-template.mjs';

export const TEMPLATE_BASE64 = await packTemplateBase64();
