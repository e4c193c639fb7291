// SPDX-License-Identifier: MIT
// Fresh memory for the kept lines, first touched on a worker's thread: that
// first touch was most of what keeping 700 MB of lines cost the page's
// thread (0.25 s of 0.31 s). While wanted, a few arrays are made ahead.

import { release } from './release.js';

export class TouchedMemory {
  constructor(size, ahead) {
    this.size = size;
    this.ahead = ahead;
    this.ready = [];
    this.asked = 0;
    this.wanted = false;
    this.worker = null;
  }

  // Makes arrays ahead from now on.
  want() {
    this.wanted = true;
    this.makeAhead();
  }

  // No more ahead: those made are freed, and the worker ended.
  enough() {
    this.wanted = false;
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

  makeAhead() {
    if (!this.worker) {
      this.worker = new Worker(new URL('./touching_worker.js', import.meta.url));
      this.worker.onmessage = ({ data: bytes }) => {
        --this.asked;
        this.ready.push(bytes);
      };
    }
    for (; this.wanted && this.ready.length + this.asked < this.ahead; ++this.asked) {
      this.worker.postMessage(this.size);
    }
  }
}
