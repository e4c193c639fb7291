// SPDX-License-Identifier: MIT
// A worker around the engine's WebAssembly module. Every worker of a run
// makes the same run and computes the units it is handed; the page's view
// worker builds views of the hits and the run's tally. One message at a
// time, answered in order.
/* global createMorvaneEngine */
'use strict';
importScripts('../morvane-engine.js');

let engine = null;
// The images of the pieces of a run's shared parts that this worker holds,
// by piece, until it has read them all.
let heldPieces = [];
const encoder = new TextEncoder();

// A copy of `size` bytes of the module's memory at `pointer`.
function copyOut(pointer, size) {
  return engine.HEAPU8.slice(pointer, pointer + size);
}

function copyOutU32(pointer, count) {
  return new Uint32Array(engine.HEAPU8.buffer, pointer, count).slice();
}

// Runs call(pointers) with the byte arrays copied into the module's memory.
function withBytes(arrays, call) {
  const pointers = arrays.map((bytes) => {
    const pointer = engine._malloc(Math.max(1, bytes.byteLength));
    engine.HEAPU8.set(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength), pointer);
    return pointer;
  });
  try {
    return call(...pointers);
  } finally {
    for (const pointer of pointers) engine._free(pointer);
  }
}

// Frees at once the memory of an array that came in a message, once it has
// been copied (as the page's release.js; this classic worker cannot import it).
const sink = new MessageChannel();
sink.port2.close();
function release(array) {
  sink.port1.postMessage(null, [array.buffer]);
}

function text(string) {
  return encoder.encode(`${string}\0`);
}

function check(status) {
  if (status < 0) throw new Error(engine.UTF8ToString(engine._morvane_error()));
  return status;
}

function boxesOf(request) {
  return (request.onePair ? 1 : 0) | (request.twoPairs ? 2 : 0) | (request.threePairs ? 4 : 0) |
    (request.factorials ? 8 : 0);
}

const handlers = {
  ping() {
    return {};
  },

  begin({ request, workers }) {
    const problem = withBytes([text(request.year), text(request.tolerance)], (year, tolerance) =>
      check(engine._morvane_begin(request.rowItem, year, tolerance, boxesOf(request), workers)));
    if (problem !== 0) return { problem };
    return {
      problem,
      // Where the run's workers build what its units share in pieces.
      pieceCount: workers > 1 ? check(engine._morvane_shared_piece_count()) : 0,
      piecesBeforeJudged: workers > 1 && engine._morvane_pieces_before_judged() === 1,
      header: engine.UTF8ToString(engine._morvane_header()),
      signCombinations: engine._morvane_sign_combinations(),
      factorialCombinations: engine._morvane_factorial_combinations(),
    };
  },

  build() {
    check(engine._morvane_build());
    return { unitCount: engine._morvane_unit_count() };
  },

  // For a run whose workers build what its units share in pieces: whether
  // it goes by them.
  judge() {
    const split = check(engine._morvane_judge()) === 1;
    return { unitCount: engine._morvane_unit_count(), split };
  },

  // As another worker judged: the run goes sign code by sign code.
  goBySignCodes() {
    engine._morvane_go_by_sign_codes();
    return { unitCount: engine._morvane_unit_count() };
  },

  // Builds one piece, whether or not the run is judged to go by the pieces,
  // and keeps its image here for buildFrom and for copies.
  // Where the page is cross-origin isolated, the image is one buffer that
  // every worker reads, handed back; else the others take copies.
  makePiece({ piece }) {
    if (engine._morvane_shared_piece(piece) < 0) check(-1);
    const data = engine._morvane_shared_piece_data();
    const bytes = engine.HEAPU8.subarray(data, data + engine._morvane_shared_piece_size());
    const image = self.crossOriginIsolated ? new SharedArrayBuffer(bytes.byteLength)
      : new ArrayBuffer(bytes.byteLength);
    new Uint8Array(image).set(bytes);
    engine._morvane_shared_piece_release();
    heldPieces[piece] = image;
    return self.crossOriginIsolated ? { image } : {};
  },

  // A copy of a piece's image that this worker holds, for another worker.
  copyOfPiece({ piece }) {
    const image = heldPieces[piece].slice(0);
    return [{ image }, [image]];
  },

  holdPiece({ piece, image }) {
    heldPieces[piece] = image;
    return {};
  },

  // Makes the run begun last from every piece's image, which it then drops.
  buildFrom() {
    const images = heldPieces.map((image) => new Uint8Array(image));
    heldPieces = [];
    const sizes = new Uint32Array(images.map((image) => image.byteLength));
    withBytes(images, (...pointers) => withBytes([new Uint8Array(new Uint32Array(pointers).buffer),
      new Uint8Array(sizes.buffer)], (pointerArray, sizeArray) =>
      check(engine._morvane_build_from_pieces(pointerArray, sizeArray, images.length))));
    return { unitCount: engine._morvane_unit_count() };
  },

  // The result list's last lines, as the engine writes them.
  endLines() {
    return {
      closingLine: engine.UTF8ToString(engine._morvane_closing_line()),
      interruptionLine: engine.UTF8ToString(engine._morvane_interruption_line()),
    };
  },

  compute({ unit }) {
    check(engine._morvane_compute(unit));
    const lineCount = engine._morvane_unit_line_count();
    const lines = copyOut(engine._morvane_unit_lines(), engine._morvane_unit_lines_size());
    const ends = copyOutU32(engine._morvane_unit_ends(), lineCount);
    const decided = copyOut(engine._morvane_unit_decided(), engine._morvane_unit_decided_size());
    const placements = engine._morvane_unit_placements();
    const reply = {
      unit,
      lines,
      ends,
      decided,
      candidates: engine._morvane_unit_candidates(),
      placements,
      totalVariants: engine._morvane_total_variants(placements),
      hits: [0, 1, 2, 3, 4].map((counter) => engine._morvane_unit_hits(counter)),
      memoryBytes: engine.HEAPU8.byteLength,  // the module's memory only grows
    };
    return [reply, [lines.buffer, ends.buffer, decided.buffer]];
  },

  viewBegin({ slot, request, format, essential, tally, tallyMemoryBytes = 0 }) {
    const formats = { lines: 0, expressions: 1, json: 2 };
    withBytes([text(request.year), text(request.tolerance)], (year, tolerance) =>
      check(engine._morvane_view_begin(slot, request.rowItem, year, tolerance, boxesOf(request),
        formats[format] ?? 0, essential ? 1 : 0, tally ? 1 : 0, tallyMemoryBytes)));
    return {};
  },

  // The view of the run's next hits as decided, or of its next lines that
  // are no hit lines.
  viewTake({ slot, decided, lines }) {
    if (decided) {
      withBytes([decided], (pointer) =>
        check(engine._morvane_view_take(slot, pointer, decided.byteLength)));
    } else {
      withBytes([lines], (pointer) =>
        check(engine._morvane_view_take_lines(slot, pointer, lines.byteLength)));
    }
    release(decided ?? lines);
    const viewed = copyOut(engine._morvane_view_text(slot), engine._morvane_view_text_size(slot));
    const ends = copyOutU32(engine._morvane_view_ends(slot), engine._morvane_view_line_count(slot));
    const leftOut = [1, 2, 3].map((pairs) => engine._morvane_view_left_out(slot, pairs));
    return [{ lines: viewed, ends, leftOut }, [viewed.buffer, ends.buffer]];
  },

  tally({ slot }) {
    const size = engine._morvane_view_tally(slot);
    const table = copyOut(engine._morvane_tally_text(), size);
    return [{ table }, [table.buffer]];
  },
};

// The first message brings the compiled module, so that no worker compiles
// it again; every later one is a call.
self.onmessage = async ({ data }) => {
  if (data.module) {
    try {
      engine = await createMorvaneEngine({
        instantiateWasm(imports, done) {
          WebAssembly.instantiate(data.module, imports).then((instance) => done(instance));
          return {};
        },
      });
      self.postMessage({ id: data.id, result: {} });
    } catch (error) {
      self.postMessage({ id: data.id, error: String(error?.message ?? error) });
    }
    return;
  }
  try {
    const answer = handlers[data.call](data);
    const [result, transfer] = Array.isArray(answer) ? answer : [answer, []];
    self.postMessage({ id: data.id, result }, transfer);
  } catch (error) {
    self.postMessage({ id: data.id, error: String(error?.message ?? error) });
  }
};
