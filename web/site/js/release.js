// SPDX-License-Identifier: MIT
// Frees at once the memory of arrays that came in a message, once they have
// been copied. The browser holds such memory until its next collection,
// which may be hundreds of MiB later, even when the array is detached;
// sent away, it is freed with the message, and a closed channel's messages
// go nowhere.

const sink = new MessageChannel();
sink.port2.close();

export function release(...arrays) {
  sink.port1.postMessage(null, arrays.map((array) => array.buffer));
}
