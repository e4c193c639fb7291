// SPDX-License-Identifier: MIT
// Makes arrays of the size asked for, each page of their memory touched
// here, for the page to fill.
'use strict';

self.onmessage = ({ data: size }) => {
  const bytes = new Uint8Array(size);
  for (let at = 0; at < size; at += 4096) bytes[at] = 0;
  self.postMessage(bytes, [bytes.buffer]);
};
