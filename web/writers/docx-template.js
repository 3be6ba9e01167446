// The Word template as every export opens it: the packed archive, decoded and opened
// afresh each time. The archive is a build output (tools/generate-web-modules.mjs).

import JSZip from 'jszip';
import { TEMPLATE_BASE64 } from '../generated/docx-template-packed.js';

/** Standard base64 (RFC 4648) to bytes. */
export function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The template archive's bytes, decoded afresh on every call. */
export function templateBytes() {
  return decodeBase64(TEMPLATE_BASE64);
}

/** A freshly opened package of the template; every export owns its own. */
export function loadTemplate() {
  return JSZip.loadAsync(templateBytes());
}
