// SPDX-License-Identifier: MIT
// The page's memory work off its own thread: makes arrays of the size asked
// for, each page of their memory touched here, for the page to fill; and
// frees the arrays sent to it.
'use strict';

const sink = new MessageChannel();
sink.port2.close();

self.onmessage = ({ data }) => {
  if (typeof data !== 'number') {
    // As the page's release.js: sent away, their memory goes at once.
    sink.port1.postMessage(null, data.map((array) => array.buffer));
    return;
  }
  const bytes = new Uint8Array(data);
  for (let at = 0; at < data; at += 4096) bytes[at] = 0;
  self.postMessage(bytes, [bytes.buffer]);
};
