// SPDX-License-Identifier: MIT
// Memory work off the page's thread while a run goes. The first touch of
// fresh memory was most of what copying 700 MB of kept lines cost the
// page's thread (276 ms of 311), freeing the workers' arrays once copied
// took it 156 to 166 ms more, and freeing a GiB of lines no longer kept
// 92 to 99 ms: a worker of its own makes the kept lines' largest arrays
// ahead, touched, and frees the arrays sent to it.

import { release } from './release.js';

export class OffThreadMemory {
  // size: of the arrays made; ahead: how many are made before they are taken.
  constructor(size, ahead) {
    this.size = size;
    this.ahead = ahead;
    this.ready = [];
    this.asked = 0;
    this.worker = null;
  }

  // From now on, arrays are made ahead.
  want() {
    if (!this.worker) {
      this.worker = new Worker(new URL('./memory_worker.js', import.meta.url));
      this.worker.onmessage = ({ data: bytes }) => {
        --this.asked;
        this.ready.push(bytes);
      };
    }
    this.makeAhead();
  }

  // No more: those made are freed, and the worker ended.
  enough() {
    if (this.ready.length > 0) release(...this.ready.splice(0));
    this.worker?.terminate();
    this.worker = null;
    this.asked = 0;
  }

  // An array of `size` bytes to fill, or null when none is ready.
  take() {
    const bytes = this.ready.pop() ?? null;
    this.makeAhead();
    return bytes;
  }

  // Frees the arrays, on the worker's thread while there is one.
  free(...arrays) {
    if (this.worker) this.worker.postMessage(arrays, arrays.map((array) => array.buffer));
    else release(...arrays);
  }

  makeAhead() {
    for (; this.worker && this.ready.length + this.asked < this.ahead; ++this.asked) {
      this.worker.postMessage(this.size);
    }
  }
}
