// The first run of a window would otherwise run its code cold: JavaScriptCore compiles
// what has run often, on workers of its own, while the run goes on slowly. So once the
// window is up, the engine, the Word writer and the print page's builder run once over a
// small project made up in memory (no host call, nothing saved, nothing printed), and
// the user's first run finds them compiled.

import { runExtraction } from '../engine/pipeline.js';
import { generateDocx } from '../writers/index.js';
import { printFacesLoaded } from './pdf-export.js';
import { buildMeasuredPrintHtml } from './services.js';

// C, C++ headers, Python and script files, about the mix of a source tree.
const samples = [
  ['c', (n) => `/*\n * Part ${n} of a made-up project.\n */\n#include <stdio.h>\n\n// Adds up what is above the bound.\nstatic int total_${n}(const int *items, int size) {\n  int total = 0;\n  for (int i = 0; i < size; i++) {\n    if (items[i] > ${n}) total += items[i]; /* large ones */\n  }\n  return total;\n}\n\nvoid report_${n}(void) {\n  printf("%d: // not a comment\\n", total_${n}(0, 0));\n}\n`],
  ['h', (n) => `#ifndef PART_${n}_H\n#define PART_${n}_H\n/** A record of part ${n}. */\nstruct part_${n} {\n  int count;   ///< how many\n  char name[32];\n};\n\nnamespace part {\ntemplate <typename T> T twice_${n}(T value) { return value * 2; }  // doubled\n}\n#endif\n`],
  ['py', (n) => `# Part ${n}\n"""A module docstring."""\n\n\ndef scale_${n}(value):\n    # doubles\n    return value * 2 + ${n}  # offset\n`],
  ['js', (n) => `// Part ${n}\nexport function scale${n}(value) {\n  /* doubled */\n  return value * 2 + ${n}; // offset\n}\nconst text = '// kept', other = \`\${text} /* kept */\`;\n`],
];

function madeUpProject(fileCount) {
  const contents = new Map();
  for (let n = 0; n < fileCount; n += 1) {
    const [extension, content] = samples[n % samples.length];
    contents.set(`src/part${String(n).padStart(4, '0')}.${extension}`, content(n));
  }
  const files = [...contents.keys()].map((path) => ({
    path,
    name: path.slice(4),
    extension: path.slice(path.lastIndexOf('.')),
    size: contents.get(path).length,
  }));
  const readFile = async (file) => contents.get(file.path);
  return {
    listFiles: async () => ({ files, errors: [] }),
    readFile,
    readFiles: (many) => many.map(readFile),
    readMetadata: async (file) => ({ ...file }),
  };
}

const header = { headerEnabled: true, softwareName: 'warm', softwareVersion: '1', pageNumberEnabled: true };

/**
 * Runs the code of both roads over a made-up project, up to the document's bytes and the
 * print page's text: the print page is measured in the window (where there is one) but
 * never put into it, so a print of the user's own is never met. `signal` stops it at the
 * engine's next checkpoint, as a run of the user's own would stop it. Resolves to what
 * it made, `{ document, printHtml }` (`printHtml` null without a window), or to null when
 * stopped or failed.
 */
export async function warmUp({ fileCount = 600, signal } = {}) {
  try {
    const result = await runExtraction({ source: madeUpProject(fileCount), signal });
    if (signal?.aborted) return null;
    const document = await generateDocx(result.model, header);
    if (globalThis.document) printFacesLoaded().catch(() => {});
    const printHtml = globalThis.document
      ? buildMeasuredPrintHtml(result.model, { title: header.softwareName, headerLeft: header.softwareName, pageNumberEnabled: true })
      : null;
    return { document, printHtml };
  } catch {
    // Only ever a head start: a failure here changes nothing for the runs that follow.
    return null;
  }
}
