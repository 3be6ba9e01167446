// cloc's time on each tree as last recorded in RESULTS.md, and what is known of why a
// run's cloc differs from it. A ratio to cloc means something only while cloc itself
// takes what it took then: where a run's median is more than 1.5x away from the record
// and no cause is written down here, the benchmark gives no ratio for that tree.

// Why this run's cloc is 1.8-3x faster than the record: the session of the record ran
// cloc 2-3x slower on the same input. The record itself notes that cloc alone at load
// 0.5 took 3.3-3.8 s on the big tree there, and the same roads 1.9x slower than in the
// session before it. Here, with the same cloc (Debian 1.96-1, 8 processes through
// Parallel::ForkManager, which the package depends on), the same trees (2,171 files,
// 19.96 MB; 20,000 files, 12.6 MB) and cloc alone, the big tree takes 1.3-1.9 s; with
// --json or without, in C.UTF-8 or POSIX, with one process (--processes=0) or eight, it
// moves by less than 1.3x. So the machine of that session, not cloc or the trees.
const MACHINE_OF_THAT_SESSION = 'the machine of that session ran cloc 2-3x slower on the same trees (cloc-record.mjs)';

export const CLOC_RECORD = Object.freeze({
  headers: { seconds: 4.26, recorded: 'RESULTS.md, "The round before" (4.12-4.40 s)', cause: MACHINE_OF_THAT_SESSION },
  2000: { seconds: 1.45, recorded: 'RESULTS.md, "The round before" (1.39-1.50 s)', cause: MACHINE_OF_THAT_SESSION },
  20000: { seconds: 11.5, recorded: 'RESULTS.md, "The round before" (11.03-12.00 s)', cause: MACHINE_OF_THAT_SESSION },
  200000: { seconds: 108.9, recorded: 'RESULTS.md, "The round before" (106.85-110.95 s)', cause: MACHINE_OF_THAT_SESSION },
});

const MOST_APART = 1.5;

/**
 * The run's cloc median (ms) on the tree `key` against the record: `{ line, ratioAllowed }`,
 * where `line` says both figures and, when they are too far apart, why the ratio is or
 * is not given.
 */
export function clocAgainstRecord(key, medianMs) {
  const record = CLOC_RECORD[key];
  const now = medianMs / 1000;
  if (!record) return { line: `cloc ${now.toFixed(2)} s (no earlier record)`, ratioAllowed: true };
  const apart = Math.max(now / record.seconds, record.seconds / now);
  const both = `cloc ${now.toFixed(2)} s, last record ${record.seconds.toFixed(2)} s (${record.recorded}): ${apart.toFixed(2)}x apart`;
  if (apart <= MOST_APART) return { line: both, ratioAllowed: true };
  if (record.cause) return { line: `${both}; cause: ${record.cause}`, ratioAllowed: true };
  return { line: `${both}; NO RATIO: more than ${MOST_APART}x and no cause written down in cloc-record.mjs`, ratioAllowed: false };
}
