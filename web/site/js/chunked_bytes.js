// SPDX-License-Identifier: MIT
// Bytes kept end to end, as pieces: large arrays taken whole, the rest
// copied into a few large chunks filled whole. Kept as the blocks they came
// in, a run's thousand blocks cost the allocator's rounding of each (about a
// tenth more in Chromium) where they are smaller than a MiB; a buffer grown
// by doubling costs up to as much again.

import { release } from './release.js';

// Chunks double from the smallest to the largest as the bytes grow, so that
// a small store stays small; powers of two, which the allocator rounds up by
// nothing.
const smallestChunk = 64 << 10;
export const largestChunkBytes = 4 << 20;
// Arrays at least this large are kept whole: the allocator gives each its
// own pages, rounded up by less than one.
const wholeFrom = 1 << 20;

export class ChunkedBytes {
  // memory: where its largest chunks come from and where the arrays it is
  // done with go, as OffThreadMemory has them (take(): one to fill, or
  // null; free(...)); else the store makes its own and frees them itself.
  constructor(memory = null) {
    this.memory = memory;
    this.clear();
  }

  clear() {
    // At once: the collector would leave up to a GiB of them for long.
    if (this.held?.length > 0) this.free(...this.held);
    this.held = [];  // the arrays whose memory it holds
    this.pieces = [];  // views of them, in order
    this.starts = [];  // where each piece's first byte stands among all
    this.open = null;  // the chunk being filled
    this.used = 0;  // of it
    this.byteLength = 0;
  }

  // Appends the bytes, whose array is the store's from now on: kept whole
  // where it is large, else copied and freed. Returns where they begin.
  take(bytes) {
    const at = this.byteLength;
    if (bytes.byteLength >= wholeFrom && bytes.byteLength === bytes.buffer.byteLength) {
      this.held.push(bytes);
      this.addPiece(bytes);
    } else {
      this.append(bytes);
      this.free(bytes);
    }
    return at;
  }

  // Appends a copy of the bytes; returns where they begin.
  append(bytes) {
    const at = this.byteLength;
    for (let from = 0; from < bytes.byteLength;) {
      if (!this.open || this.used === this.open.byteLength) {
        const wanted = Math.max(this.byteLength, bytes.byteLength - from);
        let size = smallestChunk;
        while (size < largestChunkBytes && size < wanted) size *= 2;
        this.open = (size === largestChunkBytes && this.memory?.take()) || new Uint8Array(size);
        this.used = 0;
        this.held.push(this.open);
      }
      const taken = Math.min(this.open.byteLength - this.used, bytes.byteLength - from);
      this.open.set(bytes.subarray(from, from + taken), this.used);
      const lastIndex = this.pieces.length - 1;
      const last = this.pieces[lastIndex];
      if (last?.buffer === this.open.buffer && last.byteOffset + last.byteLength === this.used) {
        // The same piece, longer.
        this.pieces[lastIndex] = this.open.subarray(last.byteOffset, this.used + taken);
        this.byteLength += taken;
      } else {
        this.addPiece(this.open.subarray(this.used, this.used + taken));
      }
      this.used += taken;
      from += taken;
    }
    return at;
  }

  addPiece(piece) {
    this.pieces.push(piece);
    this.starts.push(this.byteLength);
    this.byteLength += piece.byteLength;
  }

  // Gives back the chunk being filled but for its bytes, once no more are
  // coming soon (a later append starts a new chunk).
  trim() {
    const whole = this.open;
    if (!whole || this.used === whole.byteLength) return;
    const kept = whole.slice(0, this.used);
    this.pieces = this.pieces.map((piece) => (piece.buffer !== whole.buffer ? piece
      : kept.subarray(piece.byteOffset, piece.byteOffset + piece.byteLength)));
    this.held[this.held.indexOf(whole)] = kept;
    this.open = kept;
    this.free(whole);
  }

  free(...arrays) {
    if (this.memory) this.memory.free(...arrays);
    else release(...arrays);
  }

  // The piece that holds byte `at`.
  pieceOf(at) {
    let low = 0;
    let high = this.pieces.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.starts[middle] <= at) low = middle;
      else high = middle - 1;
    }
    return low;
  }

  // Where the first `byte` at or after `from` stands; byteLength if none.
  indexOf(byte, from) {
    for (let p = this.pieceOf(from); p < this.pieces.length && from < this.byteLength; ++p) {
      const found = this.pieces[p].indexOf(byte, from - this.starts[p]);
      if (found >= 0) return this.starts[p] + found;
      from = this.starts[p] + this.pieces[p].byteLength;
    }
    return this.byteLength;
  }

  // The bytes from `from` to `to`: a view where they lie in one piece, else
  // a copy.
  bytes(from, to) {
    const p = this.pieceOf(from);
    if (to - this.starts[p] <= this.pieces[p].byteLength) {
      return this.pieces[p].subarray(from - this.starts[p], to - this.starts[p]);
    }
    const joined = new Uint8Array(to - from);
    for (let at = from; at < to;) {
      const k = this.pieceOf(at);
      const piece = this.pieces[k].subarray(at - this.starts[k], Math.min(to - this.starts[k],
        this.pieces[k].byteLength));
      joined.set(piece, at - from);
      at += piece.byteLength;
    }
    return joined;
  }
}
