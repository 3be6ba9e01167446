// Word export time and size for a full listing: 3000 code lines of typical width, with
// and without the header and page numbers. Every export decodes the template afresh.
// Usage: node bench/docx-export.mjs [rounds, default 20]
import { performance } from 'node:perf_hooks';
import JSZip from 'jszip';
import { paginate } from '../web/engine/layout.js';
import { generateDocx } from '../web/writers/index.js';
import { loads, median } from './lib/rounds.mjs';

const ROUNDS = Number(process.argv[2] ?? 20);
const SAMPLE = [
  '\tfor (size_t i = 0; i < items.size(); ++i) {',
  '\t\tconst auto &item = items[i]; // 取出当前元素并检查其状态',
  '\t\tif (item.ready && !item.cancelled) results.push_back(transform(item, options));',
  '\t}',
  'static int parse_header(const char *buf, size_t len, struct header *out);',
];
const lines = Array.from({ length: 3000 }, (_, i) => SAMPLE[i % SAMPLE.length]);

console.log(`load average (1, 5, 15 min) at the start: ${loads()}`);

for (const [label, header] of [
  ['plain', {}],
  ['header + page numbers', { headerEnabled: true, softwareName: 'Foo', softwareVersion: 'V1.0', pageNumberEnabled: true }],
]) {
  const model = paginate(lines, header);
  const options = { pageNumberEnabled: header.pageNumberEnabled };
  await generateDocx(model, options); // warm-up
  const times = [];
  let bytes;
  for (let round = 0; round < ROUNDS; round += 1) {
    const start = performance.now();
    bytes = await generateDocx(model, options);
    times.push(performance.now() - start);
  }
  const documentXml = await (await JSZip.loadAsync(bytes)).file('word/document.xml').async('string');
  console.log(
    `${label}: median ${median(times).toFixed(1)} ms, worst ${Math.max(...times).toFixed(1)} ms; ` +
      `package ${(bytes.length / 1024).toFixed(0)} KiB, document.xml ${(documentXml.length / 1e6).toFixed(2)} MB (UTF-16 units)`,
  );
}
