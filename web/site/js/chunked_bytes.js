// SPDX-License-Identifier: MIT
// Bytes kept end to end in a few large buffers, filled whole. Kept as the
// blocks they came in, a run's thousand blocks cost the allocator's rounding
// of each (about a tenth more in Chromium); a buffer grown by doubling
// costs up to as much again.

import { release } from './release.js';

// Chunks double from the smallest to the largest as the bytes grow, so that
// a small store stays small; powers of two, which the allocator rounds up by
// nothing.
const smallestChunk = 64 << 10;
export const largestChunkBytes = 4 << 20;

export class ChunkedBytes {
  // memory: where its largest chunks come from and where its chunks go,
  // as OffThreadMemory has it (take(): one to fill, or null; free(...));
  // else the store makes its own and frees them itself.
  constructor(memory = null) {
    this.memory = memory;
    this.clear();
  }

  clear() {
    // At once: the collector would leave up to a GiB of them for long.
    if (this.chunks?.length > 0) this.free(...this.chunks);
    this.chunks = [];
    this.starts = [];  // where each chunk's first byte stands among all
    this.used = 0;  // of the last chunk
    this.byteLength = 0;
  }

  // Appends a copy of bytes; returns where they begin.
  append(bytes) {
    const at = this.byteLength;
    let from = 0;
    while (from < bytes.byteLength) {
      let last = this.chunks[this.chunks.length - 1];
      if (!last || this.used === last.byteLength) {
        const wanted = Math.max(this.byteLength, bytes.byteLength - from);
        let size = smallestChunk;
        while (size < largestChunkBytes && size < wanted) size *= 2;
        last = (size === largestChunkBytes && this.memory?.take()) || new Uint8Array(size);
        this.chunks.push(last);
        this.starts.push(this.byteLength);
        this.used = 0;
      }
      const taken = Math.min(last.byteLength - this.used, bytes.byteLength - from);
      last.set(bytes.subarray(from, from + taken), this.used);
      this.used += taken;
      this.byteLength += taken;
      from += taken;
    }
    return at;
  }

  // Gives the last chunk back but for its bytes, once no more are coming
  // soon (a later append starts a new chunk).
  trim() {
    const last = this.chunks.length - 1;
    if (last >= 0 && this.used < this.chunks[last].byteLength) {
      const whole = this.chunks[last];
      this.chunks[last] = whole.slice(0, this.used);
      this.free(whole);
    }
  }

  free(...chunks) {
    if (this.memory) this.memory.free(...chunks);
    else release(...chunks);
  }

  // The chunk that holds byte `at`.
  chunkOf(at) {
    let low = 0;
    let high = this.chunks.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.starts[middle] <= at) low = middle;
      else high = middle - 1;
    }
    return low;
  }

  // Where the first `byte` at or after `from` stands; byteLength if none.
  indexOf(byte, from) {
    for (let c = this.chunkOf(from); c < this.chunks.length && from < this.byteLength; ++c) {
      const chunk = this.chunks[c];
      const end = c === this.chunks.length - 1 ? this.used : chunk.byteLength;
      const found = chunk.subarray(0, end).indexOf(byte, from - this.starts[c]);
      if (found >= 0) return this.starts[c] + found;
      from = this.starts[c] + end;
    }
    return this.byteLength;
  }

  // The bytes from `from` to `to`: a view where they lie in one chunk, else
  // a copy.
  bytes(from, to) {
    const c = this.chunkOf(from);
    if (to - this.starts[c] <= this.chunks[c].byteLength) {
      return this.chunks[c].subarray(from - this.starts[c], to - this.starts[c]);
    }
    const joined = new Uint8Array(to - from);
    for (let at = from; at < to;) {
      const k = this.chunkOf(at);
      const piece = this.chunks[k].subarray(at - this.starts[k], Math.min(to - this.starts[k],
        this.chunks[k].byteLength));
      joined.set(piece, at - from);
      at += piece.byteLength;
    }
    return joined;
  }

  // Every byte, as views of the chunks in order.
  pieces() {
    const last = this.chunks.length - 1;
    return this.chunks.map((chunk, c) => (c === last ? chunk.subarray(0, this.used) : chunk));
  }
}
