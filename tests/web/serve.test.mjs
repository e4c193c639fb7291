// SPDX-License-Identifier: MIT
// The page's static server: only its folder's files, and a bad address
// answered, never the end of the server.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { serve } from '../../web/serve.mjs';

let folder;
let site;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'morvane-serve-'));
  writeFileSync(join(folder, 'index.html'), '<p>page</p>');
  site = await serve(folder);
});
after(async () => {
  await new Promise((done) => site.server.close(done));
  rmSync(folder, { recursive: true });
});

// The status and body for a raw request path (not normalised by a URL).
function get(path) {
  const { port } = site.server.address();
  return new Promise((done, failed) => {
    const asked = request({ host: '127.0.0.1', port, path }, (response) => {
      let body = '';
      response.on('data', (chunk) => (body += chunk));
      response.on('end', () => done({ status: response.statusCode, body }));
    });
    asked.on('error', failed);
    // A server that died on the request would leave it unanswered.
    asked.setTimeout(10000, () => asked.destroy(new Error(`no answer to ${path}`)));
    asked.end();
  });
}

test('answers each address with its file, or says why not', async () => {
  const cases = [
    ['/', 200, '<p>page</p>'],
    ['/index.html', 200, '<p>page</p>'],
    ['/missing.js', 404, 'not found\n'],
    // Dots the address itself resolves stay inside the folder.
    ['/%2e%2e/%2e%2e/etc/passwd', 404, 'not found\n'],
    ['/..%2f..%2fetc%2fpasswd', 403, ''],
    ['/%E0%A4%A', 400, 'bad request\n'],
  ];
  for (const [path, status, body] of cases) {
    assert.deepEqual(await get(path), { status, body }, path);
  }
  // Still serving after every one of them.
  assert.equal((await get('/')).status, 200);
});
