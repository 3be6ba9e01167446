// Reads issued ahead of the file in hand. A source's read may be a round trip to another
// process, which costs far more awaited alone than with several under way, so the next
// readable files are requested while the current one is processed; their results are
// still taken strictly in scan order.

/**
 * The bounds when the caller gives none: files and listed bytes in flight, and, where
 * the source reads many files in one call, files and listed bytes a call. Several
 * smaller calls under way at once arrive sooner than one large one: each crosses the
 * processes while the next is being read.
 */
export const defaultReadAhead = Object.freeze({ maxFiles: 128, maxBytes: 8 << 20, callFiles: 32, callBytes: 512 << 10 });

// A read that settles to its bytes or to its failure, never rejecting: reads that are
// discarded unread (a stopped run) must not surface as unhandled rejections.
function settled(reading) {
  return Promise.resolve(reading).then(
    (bytes) => ({ bytes }),
    (failure) => ({ failure }),
  );
}

const sizeOf = (file) => (Number.isFinite(file.size) && file.size > 0 ? file.size : 0);

// `files` cut, in order, into runs of at most `callFiles` files and `callBytes` listed
// bytes, each of at least one file.
function callsOf(files, callFiles, callBytes) {
  const calls = [];
  let call = [];
  let bytes = 0;
  for (const file of files) {
    if (call.length > 0 && (call.length >= callFiles || bytes + sizeOf(file) > callBytes)) {
      calls.push(call);
      call = [];
      bytes = 0;
    }
    call.push(file);
    bytes += sizeOf(file);
  }
  if (call.length > 0) calls.push(call);
  return calls;
}

function attempt(start) {
  try {
    return start();
  } catch (failure) {
    return Promise.reject(failure);
  }
}

// A file that a call to `readMany` could not carry: it grew past the call's byte budget.
const isNotCarried = (bytes) => bytes !== null && typeof bytes === 'object' && bytes.notCarried === true;

// The reads of `files`, one promise each: through `readMany` in calls within the call
// bounds where given, each told the listed bytes of its files as the most its reply may
// carry, else one `read` each. A call that throws fails the reads it was to make.
function startReads(files, { read, readMany, callFiles, callBytes }) {
  if (!readMany) return files.map((file) => settled(attempt(() => read(file))));
  return callsOf(files, callFiles, callBytes).flatMap((call) => {
    const byteBudget = call.reduce((sum, file) => sum + sizeOf(file), 0);
    const readings = attempt(() => readMany(call, { byteBudget }));
    return call.map((_, index) => settled(Promise.resolve(readings).then((all) => all[index])));
  });
}

/**
 * Walks `files` in order. `decide(file)` gives, before any read, what leaves a file out
 * (any value) or null for a file that is to be read; only the latter are read, through
 * `read(file)`, or, where `readMany` is given, through `readMany(files)`, which reads
 * all the files it is given in one call and gives a promise for each; a call takes at
 * most `callFiles` files and `callBytes` of listed sizes (but always at least one). At
 * most `maxFiles` reads, with at most `maxBytes` of listed sizes between them (but
 * always at least one), are in flight at a time, counting the file in hand until the
 * next one is taken. Reads are issued together: once the reads in flight leave room for
 * a whole call (or for half of either bound, where that is less), as many more as the
 * bounds allow.
 *
 * `next()` gives the next file's plan, `{ file, decision, outcome }`, where `outcome`
 * is a promise of `{ bytes }` or `{ failure }` for a file to be read, else null.
 *
 * A call is told `{ byteBudget }`, the listed bytes of its files, and carries no more:
 * what the files became since they were listed never puts more in flight than the
 * bounds. It answers a file that no longer fits with `{ notCarried: true }`, and that
 * file is read again through `read(file)` alone once it is the file in hand.
 */
export function createReadAhead(files, { decide, read, readMany, maxFiles, maxBytes, callFiles, callBytes }) {
  // Plans from the file in hand onwards, in scan order: queue[head] is the file in hand.
  // A run of ignored files may put many plans ahead, so taken ones are dropped in bulk.
  let queue = [];
  let head = -1;
  let decided = 0; // files of `files` with a plan so far
  let reads = 0; // plans in the queue whose read was issued
  let bytes = 0; // their listed sizes
  let unissued = null; // a plan to be read that waits for room
  // The room in flight that makes it worth issuing more.
  const refillFiles = Math.min(callFiles, Math.ceil(maxFiles / 2));
  const refillBytes = Math.min(callBytes, maxBytes / 2);

  function admit(plan, issued) {
    if (reads > 0 && (reads >= maxFiles || bytes + sizeOf(plan.file) > maxBytes)) return false;
    issued.push(plan);
    reads += 1;
    bytes += sizeOf(plan.file);
    return true;
  }

  // Plans files in scan order until a bound is reached or every file has a plan, and
  // issues the reads admitted on the way together. While the reads in flight leave too
  // little room, it waits, unless the file in hand has no plan.
  function topUp() {
    if (head < queue.length && (reads > maxFiles - refillFiles || bytes > maxBytes - refillBytes)) return;
    const issued = [];
    if (unissued && admit(unissued, issued)) unissued = null;
    while (!unissued && decided < files.length && (reads < maxFiles || head >= queue.length)) {
      const file = files[decided];
      decided += 1;
      const decision = decide(file);
      const plan = { file, decision, outcome: null, inHand: false, onInHand: null };
      queue.push(plan);
      if (decision === null && !admit(plan, issued)) unissued = plan;
    }
    if (issued.length === 0) return;
    const outcomes = startReads(
      issued.map((plan) => plan.file),
      { read, readMany, callFiles, callBytes },
    );
    issued.forEach((plan, index) => {
      plan.outcome = outcomes[index].then((result) => (isNotCarried(result.bytes) ? readAlone(plan) : result));
    });
  }

  // The read of a file that its call could not carry, made once it is the file in hand.
  async function readAlone(plan) {
    if (!plan.inHand) await new Promise((resolve) => { plan.onInHand = resolve; });
    return settled(attempt(() => read(plan.file)));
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
      const plan = queue[head];
      if (plan) {
        plan.inHand = true;
        plan.onInHand?.();
      }
      return plan;
    },
  };
}
