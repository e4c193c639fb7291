// SPDX-License-Identifier: MIT
// One run on many workers: every worker makes the run (they build what the
// units share in pieces, side by side, and each reads every piece), units
// are handed out as workers become free, and their outcomes are applied
// strictly in unit order, so that the lines never depend on the number of
// workers.

// Units computed ahead of the one applied next, per worker: enough to keep
// every worker busy while an outcome waits for its turn, few enough to bound
// the memory of the waiting ones.
const unitsAheadPerWorker = 2;
// Units a worker holds at once: the next one waits in its queue while it
// hands back the last, so that it never idles for the round trip.
const unitsPerWorker = 2;

// A seam for tests: hold the run before it applies a given unit, until
// released. The units before it are applied; no later one is.
export const seams = {
  hold: null,
  holdBefore(unit) {
    return new Promise((reached) => {
      seams.hold = { unit, reached };
    });
  },
  release() {
    seams.hold = null;
    for (const run of activeRuns) run.pump();
  },
};
const activeRuns = new Set();

export class Run {
  // pool: a WorkerPool, whose workers the run takes and retires.
  // events: header(info), unit(outcome), end(), failed(error).
  constructor(request, pool, events) {
    this.request = request;
    this.events = events;
    this.pool = pool;
    this.workers = pool.take().map((worker) => Object.assign(worker, { units: 0, built: false }));
    this.headerShown = false;
    this.unitCount = null;
    this.nextToHand = 0;
    this.nextToApply = 0;
    this.done = new Map();
    this.finished = false;
    activeRuns.add(this);
    if (this.workers.length === 1) {
      const [worker] = this.workers;
      this.begin(worker, () => worker.call('build'));
      return;
    }
    this.piecesTaken = 0;
    // Whether the run goes by the pieces, as one worker judges.
    this.judged = new Promise((judged) => {
      this.judgedBy = judged;
    });
    this.judged.then(({ split }) => {
      this.noPieces = !split;
    }, () => {});
    for (const worker of this.workers) {
      worker.pieces = 0;
      worker.copying = [];
      worker.holdsAll = new Promise((held) => {
        worker.heldAll = held;
      });
      this.begin(worker, (info) => this.buildInPieces(worker, info));
    }
  }

  // The workers build the pieces of what the split engine's units share,
  // each the next piece that none has taken, and hand each piece to all the
  // others. Meanwhile, or first where the engine says, the last judges
  // whether the run goes by them, before it takes any; if so, each builds
  // the run from every piece.
  async buildInPieces(worker, { pieceCount, piecesBeforeJudged }) {
    const judge = worker === this.workers[this.workers.length - 1];
    if (judge) this.judgedBy(worker.call('judge'));
    if (judge || !piecesBeforeJudged) await this.judged;
    while (this.piecesTaken < pieceCount && !this.finished && !this.noPieces) {
      const piece = this.piecesTaken++;
      const { image } = await worker.call('makePiece', { piece });
      this.held(worker, pieceCount);
      this.spreadPiece(worker, piece, image, pieceCount);
    }
    if (!(await this.judged).split) return judge ? this.judged : worker.call('goBySignCodes');
    await worker.holdsAll;
    // Its copies first: the workers that wait for them would wait behind
    // its build.
    await Promise.all(worker.copying);
    return worker.call('buildFrom');
  }

  held(worker, pieceCount) {
    if (++worker.pieces === pieceCount) worker.heldAll();
  }

  // Hands a piece that one worker built to the others: the one shared
  // buffer where the page is cross-origin isolated; else each worker that
  // has a copy makes one for the next that waits, so that the copies double
  // each round and none is made on this thread.
  spreadPiece(builder, piece, image, pieceCount) {
    const waiting = this.workers.filter((worker) => worker !== builder);
    const hold = (worker, copy, transfer) =>
      worker.call('holdPiece', { piece, image: copy }, transfer)
        .then(() => this.held(worker, pieceCount), (error) => this.fail(error));
    if (image) {
      for (const worker of waiting) hold(worker, image, []);
      return;
    }
    const copyOn = async (holder) => {
      while (waiting.length > 0 && !this.finished && !this.noPieces) {
        const next = waiting.shift();
        const copy = (await holder.call('copyOfPiece', { piece })).image;
        hold(next, copy, [copy]);
        next.copying.push(copyOn(next).catch((error) => this.fail(error)));
      }
    };
    builder.copying.push(copyOn(builder).catch((error) => this.fail(error)));
  }

  // The first worker to read the request gives the header; each then
  // makes the run's shared parts, by build(what it read), and starts on the
  // units.
  async begin(worker, build) {
    let built;
    try {
      const info = await worker.call('begin', { request: this.request, workers: this.workers.length });
      if (this.finished) return;
      if (info.problem !== 0) throw new Error(`the engine refused the request (${info.problem})`);
      if (!this.headerShown) {
        this.headerShown = true;
        this.events.header(info);
      }
      built = await build(info);
    } catch (error) {
      this.fail(error);
      return;
    }
    if (this.finished) return;
    if (this.unitCount === null) this.unitCount = built.unitCount;
    worker.built = true;
    this.work(worker);
  }

  // Hands the worker the next units, as many as it may hold and as far
  // ahead as they may be computed.
  work(worker) {
    while (!this.finished && worker.units < unitsPerWorker && this.nextToHand < this.unitCount &&
           this.nextToHand < this.nextToApply + unitsAheadPerWorker * this.workers.length) {
      const unit = this.nextToHand++;
      ++worker.units;
      worker.call('compute', { unit }).then((outcome) => {
        --worker.units;
        if (this.finished) return;
        this.done.set(unit, outcome);
        this.pump();
      }, (error) => this.fail(error));
    }
  }

  // Applies every outcome whose turn has come.
  pump() {
    if (this.finished || this.unitCount === null) return;
    while (this.done.has(this.nextToApply)) {
      if (seams.hold && seams.hold.unit === this.nextToApply) {
        seams.hold.reached();
        return;
      }
      const outcome = this.done.get(this.nextToApply);
      this.done.delete(this.nextToApply);
      ++this.nextToApply;
      this.events.unit(outcome);
    }
    if (this.nextToApply === this.unitCount) {
      this.close();
      this.events.end();
      return;
    }
    for (const worker of this.workers) {
      if (worker.built) this.work(worker);
    }
  }

  // Ends the run at once: nothing more is applied, and the workers stop
  // computing.
  stop() {
    this.close({ now: true });
  }

  fail(error) {
    if (this.finished) return;
    this.close({ now: true });
    this.events.failed(error);
  }

  close({ now = false } = {}) {
    this.finished = true;
    activeRuns.delete(this);
    this.done.clear();
    this.pool.retire(this.workers, { now });
  }
}
