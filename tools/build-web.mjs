// Bundles the front end into one module script and one style sheet next to the page,
// after writing the modules it imports from web/generated/.
// Usage: node tools/build-web.mjs [--outdir DIR]   (default: dist/desktop)
import { build } from 'esbuild';
import { copyFile, mkdir, rm } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { generateWebModules } from './generate-web-modules.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// The page refers to these names; the asset table is keyed by them.
export const scriptName = 'assets/index-Bp4I8PQm.js';
export const styleName = 'assets/index-C0D_LHXN.css';

function outputDirectory(argv) {
  const at = argv.indexOf('--outdir');
  return at >= 0 && argv[at + 1] ? path.resolve(argv[at + 1]) : path.join(root, 'dist/desktop');
}

export async function buildWeb(outdir) {
  await generateWebModules();
  await rm(outdir, { recursive: true, force: true });
  await mkdir(path.join(outdir, 'assets'), { recursive: true });
  const common = { bundle: true, minify: true, legalComments: 'none', logLevel: 'warning', absWorkingDir: root };
  await build({
    ...common,
    entryPoints: [path.join(root, 'web/main.js')],
    outfile: path.join(outdir, scriptName),
    format: 'esm',
    target: 'es2022',
  });
  await build({ ...common, entryPoints: [path.join(root, 'web/style.css')], outfile: path.join(outdir, styleName) });
  await copyFile(path.join(root, 'web/index.html'), path.join(outdir, 'index.html'));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  await buildWeb(outputDirectory(process.argv.slice(2)));
}
