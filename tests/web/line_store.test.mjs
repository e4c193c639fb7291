// SPDX-License-Identifier: MIT
// The page's kept lines: every line read back as it came, wherever the
// pieces that hold them are cut; the blocks handed back for a view; the
// limit.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { largestChunkBytes } from '../../web/site/js/chunked_bytes.js';
import { LineStore } from '../../web/site/js/line_store.js';

const encoder = new TextEncoder();

// The same lines on every run: lengths from 1 to 300 bytes, some of them
// Cyrillic, in blocks of up to `largest` lines.
function* blocksOfLines(seed, blockCount, largest) {
  let state = seed;
  const next = (below) => {
    state = (state * 1103515245 + 12345) % 2 ** 31;
    return state % below;
  };
  let number = 0;
  for (let b = 0; b < blockCount; ++b) {
    const lines = [];
    for (let count = 1 + next(largest); count > 0; --count) {
      const stem = `${number++} ${next(2) ? 'Решение' : 'hit'} `;
      lines.push(stem + 'x'.repeat(next(300 - stem.length)));
    }
    yield lines;
  }
}

function blockOf(lines) {
  const bytes = encoder.encode(lines.map((line) => `${line}\n`).join(''));
  const ends = [];
  for (let i = 0; i < bytes.length; ++i) if (bytes[i] === 10) ends.push(i + 1);
  return { bytes, ends: Uint32Array.from(ends) };
}

function assertEveryLine(store, expected) {
  assert.equal(store.lineCount, expected.length);
  for (let i = 0; i < expected.length; ++i) {
    const line = store.line(i);
    if (line !== expected[i]) assert.fail(`line ${i}: ${line} for ${expected[i]}`);
  }
}

// Memory as the page's memory worker gives it: every other large chunk
// handed in, with bytes of its own in it; what is freed, noted and emptied
// as sending it away empties it.
function noting() {
  const memory = { calls: 0, freed: [] };
  memory.take = () => (++memory.calls % 2 === 1 ? new Uint8Array(largestChunkBytes).fill(0x41)
    : null);
  memory.free = (...arrays) => {
    memory.freed.push(...arrays);
    for (const array of arrays) structuredClone(array.buffer, { transfer: [array.buffer] });
  };
  return memory;
}

test('every line reads back as it came, in blocks cut across chunks and past one', async () => {
  const memory = noting();
  const store = new LineStore(Infinity, memory);
  const expected = [];
  const all = [];
  // Small blocks from the first, smallest chunk on, then one of about 6 MB
  // (kept whole), then small ones again.
  const appended = [];
  for (const lines of [...blocksOfLines(7, 400, 120), ...blocksOfLines(8, 1, 40000),
    ...blocksOfLines(9, 800, 200)]) {
    const { bytes, ends } = blockOf(lines);
    store.append(bytes, ends);
    appended.push(bytes, ends);
    expected.push(...lines);
    all.push(...lines.map((line) => `${line}\n`));
    if (appended.length === 802) {
      assertEveryLine(store, expected);
      store.trim();  // lines still come after a trim, as a view's do
    }
  }
  assertEveryLine(store, expected);
  assert.ok(memory.calls > 1, 'large chunks were asked for');
  assert.equal(await store.blob('text/plain').text(), all.join(''));
  // Each array appended is kept whole or freed, once; and what is kept,
  // freed once the store is cleared.
  const held = new Set(store.text.held);
  for (const array of appended) {
    const freed = memory.freed.filter((other) => other === array).length;
    assert.equal(freed + (held.has(array) ? 1 : 0), 1, 'kept whole or freed, once');
  }
  const freedBefore = memory.freed.length;
  store.clear();
  assert.deepEqual(new Set(memory.freed.slice(freedBefore)), held);
});

test('hands back each block as it came: its hits, or its lines where it has none', () => {
  const store = new LineStore();
  const header = blockOf(['header']);
  const handed = [{ lines: header.bytes.slice() }];
  store.append(header.bytes, header.ends);
  for (const [b, lines] of [...blocksOfLines(3, 30, 3000)].entries()) {
    const { bytes, ends } = blockOf(lines);
    const decided = Uint8Array.from({ length: 8 + 8 * lines.length }, (_, i) => (i * 7 + b) % 256);
    store.append(bytes, ends, decided);
    handed.push({ decided: decided.slice() });
    decided.fill(0);  // the hits' array stays the caller's
  }
  const copies = [...store.copiesOfBlocks()];
  assert.deepEqual(copies, handed);
  // Each copy is an array of its own, whole, so that it can be sent away.
  for (const copy of copies) {
    const array = copy.decided ?? copy.lines;
    assert.equal(array.byteLength, array.buffer.byteLength);
  }
});

test('past its limit of lines and hits it keeps only their count', async () => {
  const block = () => ({ ...blockOf(['first', 'second']), hits: new Uint8Array(24) });
  const { bytes, hits } = block();
  const exact = 2 * (bytes.byteLength + hits.byteLength);
  for (const [limit, kept] of [[exact, true], [exact - 1, false]]) {
    const store = new LineStore(limit);
    for (let i = 0; i < 2; ++i) {
      const { bytes: lines, ends, hits: decided } = block();
      assert.equal(store.append(lines, ends, decided), kept || i === 0, `limit ${limit}`);
    }
    assert.equal(store.lineCount, 4);
    assert.equal(store.shownCount, kept ? 4 : 0);
    assert.equal((await store.blob('text/plain').text()).length, kept ? 2 * bytes.byteLength : 0);
    assert.equal([...store.copiesOfBlocks()].length, kept ? 2 : 0);
    if (kept) assert.equal(store.line(3), 'second');
  }
});
