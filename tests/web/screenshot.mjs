// SPDX-License-Identifier: MIT
// The README's picture of the page after the New Year run:
//   node tests/web/screenshot.mjs [docs/web-page.png]
import { runToEnd, startSite } from './page_support.mjs';

const file = process.argv[2] ?? 'docs/web-page.png';
const site = await startSite({ viewport: { width: 1280, height: 760 } });
const page = await site.newPage();
await runToEnd(page, { rowItem: 0, year: '2027', tolerance: '0', onePair: true, twoPairs: true,
  threePairs: true, factorials: true });
await page.evaluate(() => { document.getElementById('list').scrollTop = 0; });
// Two frames: the list draws the rows in sight at the next one.
await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
await page.screenshot({ path: file });
await site.stop();
console.log(`saved ${file}`);
