// SPDX-License-Identifier: MIT
// Debian's chromium, headless, driven by playwright-core; the site served on
// 127.0.0.1 by the caller. Never a downloaded browser.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

// The full path of `chromium` on PATH.
function chromiumPath() {
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('chromium is not on PATH: scripts/install-deps installs it');
  }
}

// On a closed network these keep chromium from reaching out and stalling.
const quietFlags = [
  '--headless',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// A browser context in a new, empty profile; close() also removes the
// profile.
export async function openBrowser({ viewport = { width: 1280, height: 800 } } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'morvane-chromium-'));
  // playwright-core already passes --no-sandbox unless asked for the
  // sandbox, which chromium needs when it runs as root.
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: quietFlags,
    viewport,
    acceptsDownloads: true,
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
