// What every benchmark figure is made of: rounds in which the builds (or engines) take
// turns, the order swapped every round so that a busy spell of the shared machine slows
// all of them alike; the median of each figure over the rounds; and the load averages
// each round began at, printed beside the figures.

import { loadavg } from 'node:os';

/** The middle of the finite values: for an even count the mean of the two middle ones; NaN for none. */
export function median(values) {
  const sorted = values.filter((value) => Number.isFinite(value)).sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const middle = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/** The load averages over 1, 5 and 15 minutes, as "1.2 0.9 0.8". */
export const loads = () => loadavg().map((load) => load.toFixed(1)).join(' ');

/** `items` in round `round`'s order: as given in even rounds, reversed in odd ones. */
export const inRoundOrder = (items, round) => (round % 2 === 0 ? items : [...items].reverse());

/** The line a report gives its rounds' loads in, from one `loads()` per round. */
export const roundLoadsLine = (roundLoads) =>
  `load average (1, 5, 15 min) at the start of each round: ${roundLoads.join('; ')}`;

export const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
