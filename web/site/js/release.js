// SPDX-License-Identifier: MIT
// Frees at once the memory of arrays no longer needed: the browser holds it
// until its next collection, which may come hundreds of MiB later (for an
// array that came in a message, even once it is detached). Sent away, an
// array's memory goes with the message, and a closed channel's messages go
// nowhere. The arrays are empty afterwards.

const sink = new MessageChannel();
sink.port2.close();

// Freed in one task at most: a GiB at once held the page's thread for a
// tenth of a second; the rest waits for the next tasks.
const bytesPerTask = 64 << 20;
const waiting = [];

function freeSome() {
  let bytes = 0;
  let count = 0;
  while (count < waiting.length && (count === 0 || bytes + waiting[count].byteLength <= bytesPerTask)) {
    bytes += waiting[count++].byteLength;
  }
  sink.port1.postMessage(null, waiting.splice(0, count).map((array) => array.buffer));
  if (waiting.length > 0) setTimeout(freeSome, 0);
}

export function release(...arrays) {
  const idle = waiting.length === 0;
  waiting.push(...arrays);
  if (idle) freeSome();
}
