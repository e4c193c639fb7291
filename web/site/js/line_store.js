// SPDX-License-Identifier: MIT
// Lines kept as the bytes they came in, with the hits the engine decided
// for them (packed), end to end in chunked bytes. Where each line starts is
// kept for every 32nd line only: a line is found by reading on from there,
// when it is shown.

import { ChunkedBytes } from './chunked_bytes.js';

const decoder = new TextDecoder('utf-8');
const newline = 10;
// Lines between the starts kept: a line shown reads past at most this many.
const linesPerMark = 32;

export class LineStore {
  // Past limitBytes (of lines and hits) the store drops its lines and keeps
  // only their count. memory: as ChunkedBytes takes it.
  constructor(limitBytes = Infinity, memory = null) {
    this.limitBytes = limitBytes;
    this.text = new ChunkedBytes(memory);
    this.hits = new ChunkedBytes(memory);
    this.clear();
  }

  clear() {
    this.text.clear();
    this.hits.clear();
    this.marks = [];  // where lines 0, linesPerMark, 2 linesPerMark, ... start
    // As appended: { from, to } of its lines' bytes, and of its hits, or null
    // for lines that are no hit lines.
    this.blocks = [];
    this.lineCount = 0;
    this.byteCount = 0;
    this.kept = true;
  }

  // Appends a block: bytes of whole lines, each ending in '\n', the end of
  // each (the '\n' plus one), and the block's hits as the engine decided
  // them (null for lines that are no hit lines). The arrays of the lines
  // and their ends, each an array of its own, are the store's from now on:
  // it keeps or frees them. The hits it copies. Returns false once the lines
  // are no longer kept.
  append(bytes, ends, decided = null) {
    const count = ends.length;
    const size = bytes.byteLength + (decided?.byteLength ?? 0);
    // The hits kept with the lines count towards the limit too.
    if (count > 0 && this.kept && this.byteCount + size > this.limitBytes) {
      const { lineCount, byteCount } = this;
      this.clear();
      Object.assign(this, { lineCount, byteCount, kept: false });
    }
    if (count > 0 && this.kept) {
      const firstMarked = Math.ceil(this.lineCount / linesPerMark) * linesPerMark;
      const from = this.text.byteLength;
      for (let line = firstMarked; line < this.lineCount + count; line += linesPerMark) {
        const k = line - this.lineCount;
        this.marks.push(from + (k === 0 ? 0 : ends[k - 1]));
      }
      this.text.take(bytes);
      const hitsFrom = decided ? this.hits.append(decided) : 0;
      this.blocks.push({
        lines: { from, to: this.text.byteLength },
        hits: decided ? { from: hitsFrom, to: hitsFrom + decided.byteLength } : null,
      });
      this.text.free(ends);
    } else {
      this.text.free(bytes, ends);
    }
    this.lineCount += count;
    if (count > 0) this.byteCount += size;
    return this.kept;
  }

  // Gives back what was held for lines still to come.
  trim() {
    this.text.trim();
    this.hits.trim();
  }

  // The lines that can be shown: none once they are no longer kept.
  get shownCount() {
    return this.kept ? this.lineCount : 0;
  }

  // The bytes of line i, without its '\n'.
  lineBytes(i) {
    let from = this.marks[Math.floor(i / linesPerMark)];
    for (let k = i % linesPerMark; k > 0; --k) from = this.text.indexOf(newline, from) + 1;
    return this.text.bytes(from, this.text.indexOf(newline, from));
  }

  line(i) {
    return decoder.decode(this.lineBytes(i));
  }

  // A copy of each block as appended, for a view made of them: its hits,
  // or its lines where they are no hit lines.
  *copiesOfBlocks() {
    for (const { lines, hits } of this.blocks) {
      if (hits) yield { decided: this.hits.bytes(hits.from, hits.to).slice() };
      else yield { lines: this.text.bytes(lines.from, lines.to).slice() };
    }
  }

  // Every kept byte, as one file.
  blob(type) {
    return new Blob(this.text.pieces, { type });
  }
}
