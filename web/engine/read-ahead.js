// Reads issued ahead of the file in hand. A source's read may be a round trip to another
// process, which costs far more awaited alone than with several under way, so the next
// readable files are requested while the current one is processed; their results are
// still taken strictly in scan order.

/** The bounds when the caller gives none: files and listed bytes in flight. */
export const defaultReadAhead = Object.freeze({ maxFiles: 64, maxBytes: 8 << 20 });

// A read that settles to its bytes or to its failure, never rejecting: reads that are
// discarded unread (a stopped run) must not surface as unhandled rejections.
function settled(reading) {
  return Promise.resolve(reading).then(
    (bytes) => ({ bytes }),
    (failure) => ({ failure }),
  );
}

// The reads of `files`, one promise each: through `readMany` in one call where given,
// else one `read` each. A call that throws fails the reads it was to make.
function startReads(files, { read, readMany }) {
  const attempt = (start) => {
    try {
      return start();
    } catch (failure) {
      return Promise.reject(failure);
    }
  };
  if (!readMany) return files.map((file) => settled(attempt(() => read(file))));
  const readings = attempt(() => readMany(files));
  return files.map((_, index) => settled(Promise.resolve(readings).then((all) => all[index])));
}

/**
 * Walks `files` in order. `decide(file)` gives, before any read, what leaves a file out
 * (any value) or null for a file that is to be read; only the latter are read, through
 * `read(file)`, or, where `readMany` is given, through `readMany(files)`, which reads
 * all the files it is given in one call and gives a promise for each. At most
 * `maxFiles` reads, with at most `maxBytes` of listed sizes between them (but always
 * at least one), are in flight at a time, counting the file in hand until the next one
 * is taken. Reads are issued together: once the reads in flight are down to half of
 * either bound, as many more as the bounds allow.
 *
 * `next()` gives the next file's plan, `{ file, decision, outcome }`, where `outcome`
 * is a promise of `{ bytes }` or `{ failure }` for a file to be read, else null.
 */
export function createReadAhead(files, { decide, read, readMany, maxFiles, maxBytes }) {
  // Plans from the file in hand onwards, in scan order: queue[head] is the file in hand.
  // A run of ignored files may put many plans ahead, so taken ones are dropped in bulk.
  let queue = [];
  let head = -1;
  let decided = 0; // files of `files` with a plan so far
  let reads = 0; // plans in the queue whose read was issued
  let bytes = 0; // their listed sizes
  let unissued = null; // a plan to be read that waits for room

  const sizeOf = (file) => (Number.isFinite(file.size) && file.size > 0 ? file.size : 0);

  function admit(plan, issued) {
    if (reads > 0 && (reads >= maxFiles || bytes + sizeOf(plan.file) > maxBytes)) return false;
    issued.push(plan);
    reads += 1;
    bytes += sizeOf(plan.file);
    return true;
  }

  // Plans files in scan order until a bound is reached or every file has a plan, and
  // issues the reads admitted on the way together. While the reads in flight are
  // still above half of either bound, it waits, unless the file in hand has no plan.
  function topUp() {
    if (head < queue.length && (reads * 2 > maxFiles || bytes * 2 > maxBytes)) return;
    const issued = [];
    if (unissued && admit(unissued, issued)) unissued = null;
    while (!unissued && decided < files.length && (reads < maxFiles || head >= queue.length)) {
      const file = files[decided];
      decided += 1;
      const decision = decide(file);
      const plan = { file, decision, outcome: null };
      queue.push(plan);
      if (decision === null && !admit(plan, issued)) unissued = plan;
    }
    if (issued.length === 0) return;
    const outcomes = startReads(
      issued.map((plan) => plan.file),
      { read, readMany },
    );
    issued.forEach((plan, index) => {
      plan.outcome = outcomes[index];
    });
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
