// The widths the installed faces draw wider than the width rule's classes, and the
// pictographs that the Word document hands to a monochrome face. The front-end build
// replaces this module with the data, measured by tools/measure-faces.mjs on the machine
// that builds; run from the sources, as under Node, the same function measures here.
import { measureInstalledFaces } from '../../tools/measure-faces.mjs';

export const { pictographFace, pictographRanges, wideRanges, loneMarkRanges } = measureInstalledFaces();
