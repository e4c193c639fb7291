// SPDX-License-Identifier: MIT
// Lines kept as the bytes they came in: blocks of UTF-8 text, each with
// where its lines end. A line is decoded only when it is shown.

const decoder = new TextDecoder('utf-8');

export class LineStore {
  // Past limitBytes (of lines and hits) the store drops its lines and keeps
  // only their count.
  constructor(limitBytes = Infinity) {
    this.limitBytes = limitBytes;
    this.clear();
  }

  clear() {
    // { bytes: Uint8Array, ends: Uint32Array, decided: Uint8Array or null, first: line index }
    this.blocks = [];
    this.lineCount = 0;
    this.byteCount = 0;
    this.kept = true;
  }

  // Appends a block: bytes of whole lines, each ending in '\n', the end of
  // each (the '\n' plus one), and the block's hits as the engine decided
  // them (null for lines that are no hit lines). Returns false once the
  // lines are no longer kept.
  append(bytes, ends, decided = null) {
    if (ends.length === 0) return this.kept;
    // The hits kept with the lines count towards the limit too.
    const size = bytes.byteLength + (decided?.byteLength ?? 0);
    if (this.kept && this.byteCount + size > this.limitBytes) {
      this.blocks = [];
      this.kept = false;
    }
    if (this.kept) this.blocks.push({ bytes, ends, decided, first: this.lineCount });
    this.lineCount += ends.length;
    this.byteCount += size;
    return this.kept;
  }

  // The lines that can be shown: none once they are no longer kept.
  get shownCount() {
    return this.kept ? this.lineCount : 0;
  }

  // The block that holds line i.
  blockOf(i) {
    let low = 0;
    let high = this.blocks.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.blocks[middle].first <= i) low = middle;
      else high = middle - 1;
    }
    return this.blocks[low];
  }

  // The bytes of line i, without its '\n'.
  lineBytes(i) {
    const block = this.blockOf(i);
    const k = i - block.first;
    const from = k === 0 ? 0 : block.ends[k - 1];
    return block.bytes.subarray(from, block.ends[k] - 1);
  }

  line(i) {
    return decoder.decode(this.lineBytes(i));
  }

  // Every kept byte, as one file.
  blob(type) {
    return new Blob(this.blocks.map((block) => block.bytes), { type });
  }
}
