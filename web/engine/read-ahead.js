// Reads issued ahead of the file in hand. A source's read may be a round trip to another
// process, which costs far more awaited alone than with several under way, so the next
// readable files are requested while the current one is processed; their results are
// still taken strictly in scan order.

/** The bounds when the caller gives none: files and listed bytes in flight. */
export const defaultReadAhead = Object.freeze({ maxFiles: 64, maxBytes: 8 << 20 });

// A read that settles to its bytes or to its failure, never rejecting: reads that are
// discarded unread (a stopped run) must not surface as unhandled rejections.
function settledRead(read, file) {
  try {
    return Promise.resolve(read(file)).then(
      (bytes) => ({ bytes }),
      (failure) => ({ failure }),
    );
  } catch (failure) {
    return Promise.resolve({ failure });
  }
}

/**
 * Walks `files` in order. `decide(file)` gives, before any read, what leaves a file out
 * (any value) or null for a file that is to be read; only the latter are read, through
 * `read(file)`. At most `maxFiles` reads, with at most `maxBytes` of listed sizes
 * between them (but always at least one), are in flight at a time, counting the file
 * in hand until the next one is taken.
 *
 * `next()` gives the next file's plan, `{ file, decision, outcome }`, where `outcome`
 * is a promise of `{ bytes }` or `{ failure }` for a file to be read, else null.
 */
export function createReadAhead(files, { decide, read, maxFiles, maxBytes }) {
  // Plans from the file in hand onwards, in scan order: queue[head] is the file in hand.
  // A run of ignored files may put many plans ahead, so taken ones are dropped in bulk.
  let queue = [];
  let head = -1;
  let decided = 0; // files of `files` with a plan so far
  let reads = 0; // plans in the queue whose read was issued
  let bytes = 0; // their listed sizes
  let unissued = null; // a plan to be read that waits for room

  const sizeOf = (file) => (Number.isFinite(file.size) && file.size > 0 ? file.size : 0);

  function issue(plan) {
    if (reads > 0 && (reads >= maxFiles || bytes + sizeOf(plan.file) > maxBytes)) return false;
    plan.outcome = settledRead(read, plan.file);
    reads += 1;
    bytes += sizeOf(plan.file);
    return true;
  }

  // Issues reads in scan order until a bound is reached or every file has a plan.
  function topUp() {
    if (unissued) {
      if (!issue(unissued)) return;
      unissued = null;
    }
    while (decided < files.length && (reads < maxFiles || head >= queue.length)) {
      const file = files[decided];
      decided += 1;
      const decision = decide(file);
      const plan = { file, decision, outcome: null };
      queue.push(plan);
      if (decision === null && !issue(plan)) {
        unissued = plan;
        return;
      }
    }
  }

  return {
    next() {
      const finished = queue[head];
      if (finished) {
        queue[head] = undefined;
        if (finished.outcome) {
          reads -= 1;
          bytes -= sizeOf(finished.file);
        }
      }
      head += 1;
      if (head >= 1024 && head * 2 >= queue.length) {
        queue = queue.slice(head);
        head = 0;
      }
      topUp();
      return queue[head];
    },
  };
}
