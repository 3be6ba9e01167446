// cloc's time on each tree as last recorded in RESULTS.md, and what is known of why a
// run's cloc differs from it. A ratio to cloc means something only while cloc itself
// takes what it took then: where a run's median is more than 1.5x away from the record
// and no cause is written down here, the benchmark gives no ratio for that tree.

// The last record is the first three runs of "Four runs of the same build" (RESULTS.md); the
// round before them took 1.40-1.86 / 0.70-0.97 / 4.44-6.33 / 45.7-63.9 s and the merged
// round before that 1.42-1.95 / 0.89-1.09 / 4.44-6.62 / 52.7-57.5 s. The
// record before that stood at 4.26 / 1.45 / 11.5 / 108.9 s, from a session whose machine
// ran cloc 2-3x slower on the same trees (its own notes put cloc alone at 3.3-3.8 s on
// the big tree at load 0.5); with the same cloc (Debian 1.96-1), trees, locale and
// options it has taken 1.3-1.9 s since. cloc also moves by itself on these machines:
// five runs back to back on the big tree at load 0.5 took 1.32-2.39 s, its user time
// moving with them, so only figures of the same rounds compare.
const LAST_ROUND = 'RESULTS.md, "Four runs of the same build, and the peak from an idle start", runs 1-3';

export const CLOC_RECORD = Object.freeze({
  headers: { seconds: 1.4, recorded: `${LAST_ROUND} (1.37-1.83 s)` },
  2000: { seconds: 0.79, recorded: `${LAST_ROUND} (0.72-0.84 s)` },
  20000: { seconds: 4.47, recorded: `${LAST_ROUND} (4.41-5.70 s)` },
  200000: { seconds: 53.3, recorded: `${LAST_ROUND} (46.5-54.2 s)` },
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
