// SPDX-License-Identifier: MIT
// Workers made ahead of the run that uses them, so that each has its engine
// instantiated by the time Start is pressed. A run's workers serve it alone
// (a module's memory only grows, and a stopped run's are ended mid-unit);
// fresh ones take their places while the page is idle.

import { EngineWorker } from './engine_client.js';

// The task when the page is idle, or soon where the browser cannot tell.
function whenIdle(task) {
  if (globalThis.requestIdleCallback) requestIdleCallback(task, { timeout: 2000 });
  else setTimeout(task, 0);
}

// Small runs of the split engine (a fifth of a second in all), whose
// walks, stores and look-ups are the large runs' own: worked once after the
// page loads, so that the browser has optimized the engine's code, which
// every worker shares, before the first Start. Else the first run's builds
// of the shared parts go on the browser's baseline code. The first is made
// as one worker makes a run and as many do, by pieces; the second's wider
// window has its additive cuts stored in parts that the pieces join.
const everyBox = { onePair: true, twoPairs: true, threePairs: true, factorials: true };
const warmUpRequest = { rowItem: 2, year: '2027', tolerance: '0', ...everyBox };
const joinedRequest = { rowItem: 2, year: '2027', tolerance: '10', ...everyBox };

async function warmUp() {
  const worker = new EngineWorker();
  // Its units are computed as after a build.
  const inPieces = async (request) => {
    const { pieceCount } = await worker.call('begin', { request, workers: 2 });
    for (let piece = 0; piece < pieceCount; ++piece) await worker.call('makePiece', { piece });
    if ((await worker.call('judge')).split) await worker.call('buildFrom');
  };
  try {
    await worker.call('begin', { request: warmUpRequest, workers: 1 });
    const { unitCount } = await worker.call('build');
    for (let unit = 0; unit < unitCount; ++unit) await worker.call('compute', { unit });
    await inPieces(warmUpRequest);
    await inPieces(joinedRequest);
  } catch {
    // Only time is lost: the runs work as well on code not yet optimized.
  } finally {
    worker.terminate();
  }
}

export class WorkerPool {
  constructor(size) {
    this.size = size;
    this.waiting = [];
    for (let i = 0; i < size; ++i) this.makeOne();
    this.refilled = new Promise((done) => whenIdle(() => warmUp().then(done)));
  }

  // Resolves once the next run's workers are made and have their engines.
  async ready() {
    await this.refilled;
    await Promise.all(this.waiting.map((worker) => worker.ready));
  }

  // The workers of a run: those made ahead, and new ones if too few are.
  take() {
    const taken = this.waiting.splice(0, this.size);
    while (taken.length < this.size) taken.push(new EngineWorker());
    return taken;
  }

  // Ends a run's workers: at once, when they may still be computing, or
  // one a task when the page is idle (ending one frees its module's memory
  // on this thread, up to a tenth of a second after the row 10..1). Then
  // makes the next run's.
  retire(workers, { now }) {
    for (const worker of workers) {
      if (now) worker.terminate();
      else whenIdle(() => worker.terminate());
    }
    // One a task too: a worker's start costs this thread a little each.
    this.refilled = Promise.all(Array.from({ length: this.size }, () =>
      new Promise((done) => whenIdle(() => {
        this.makeOne();
        done();
      }))));
  }

  // One more worker for the next run, unless it has them all.
  makeOne() {
    if (this.waiting.length < this.size) this.waiting.push(new EngineWorker());
  }
}
