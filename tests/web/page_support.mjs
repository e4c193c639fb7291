// SPDX-License-Identifier: MIT
// What the page's tests share: the site served on 127.0.0.1, the browser,
// the terminal program to compare with, and the page driven as a user
// drives it.
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../web/serve.mjs';
import { openBrowser } from './browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const siteFolder = resolve(process.env.MORVANE_SITE ?? join(root, 'build/web/site'));
const searchProgram = resolve(process.env.MORVANE_SEARCH ?? join(root, 'build/release/cli/morvane-search'));

// The site and a browser, for one test file; stop() ends both. isolated:
// served with the cross-origin isolation headers, as scripts/web serves it.
export async function startSite({ isolated = false, ...options } = {}) {
  const { server, address } = await serve(siteFolder, { isolated });
  const browser = await openBrowser(options);
  return {
    address,
    browser,
    async newPage(path = '') {
      const page = await browser.context.newPage();
      const failures = [];
      page.on('pageerror', (error) => failures.push(error.message));
      page.failures = failures;
      await page.goto(address + path);
      return page;
    },
    async stop() {
      await browser.close();
      await new Promise((done) => server.close(done));
    },
  };
}

// A run's settings, as the page's fields and the terminal's options.
export function terminalArguments(settings, threads = 4) {
  const args = ['--row', String(10 - settings.rowItem), '--year', settings.year, '--tolerance',
    settings.tolerance, '--no-progress', '--threads', String(threads)];
  for (const [box, option] of [['onePair', '--one-pair'], ['twoPairs', '--two-pairs'],
    ['threePairs', '--three-pairs'], ['factorials', '--factorials']]) {
    if (settings[box]) args.push(option);
  }
  return args;
}

// The terminal's standard output for the settings and the view's options.
export function terminalOutput(settings, viewOptions = []) {
  return execFileSync(searchProgram, [...terminalArguments(settings), ...viewOptions],
    { maxBuffer: 1 << 30, stdio: ['ignore', 'pipe', 'ignore'] });
}

// The terminal's counter lines (its standard error) for the settings.
export function terminalCounters(settings) {
  const run = spawnSync(searchProgram, terminalArguments(settings),
    { encoding: 'utf8', stdio: ['ignore', 'ignore', 'pipe'] });
  if (run.status !== 0) throw new Error(`morvane-search ended with ${run.status}: ${run.stderr}`);
  return run.stderr;
}

// The page's counters, written as the terminal writes its counter lines,
// once the page has drawn them.
export async function shownCounters(page) {
  return page.evaluate(async () => {
    await new Promise((drawn) => requestAnimationFrame(drawn));
    const shown = (id) => document.getElementById(id).textContent;
    return `sign combinations: ${shown('sign-combinations')}\n` +
      `factorial combinations: ${shown('factorial-combinations')}\n` +
      `bracket placements: ${shown('placements')}\n` +
      `candidates evaluated: ${shown('candidates')}\n` +
      `hits: signs only ${shown('signs-only-hits')}, one pair ${shown('one-pair-hits')}, ` +
      `two pairs ${shown('two-pair-hits')}, three pairs ${shown('three-pair-hits')}, ` +
      `factorials ${shown('factorial-hits')}\n`;
  });
}

// The terminal's options for each view of the page: [view, essential].
export const views = [
  ['lines', false, []],
  ['expressions', false, ['--format', 'expressions']],
  ['json', false, ['--format', 'json']],
  ['tally', false, ['--tally']],
  ['lines', true, ['--essential-brackets']],
  ['expressions', true, ['--format', 'expressions', '--essential-brackets']],
  ['json', true, ['--format', 'json', '--essential-brackets']],
  ['tally', true, ['--tally', '--essential-brackets']],
];

export async function fillSettings(page, settings) {
  await page.selectOption('#row', String(settings.rowItem));
  await page.fill('#year', settings.year);
  await page.fill('#tolerance', settings.tolerance);
  for (const [box, id] of [['onePair', '#one-pair'], ['twoPairs', '#two-pairs'],
    ['threePairs', '#three-pairs'], ['factorials', '#factorials']]) {
    await page.setChecked(id, Boolean(settings[box]));
  }
}

export function isIdle(page) {
  return page.evaluate(() => document.getElementById('start').dataset.label === 'start');
}

function runsEnded(page) {
  return page.evaluate(() => Number(document.documentElement.dataset.runsEnded ?? 0));
}

// Starts the run and waits for its end (complete or not).
export async function runToEnd(page, settings, { timeout = 120_000 } = {}) {
  await fillSettings(page, settings);
  const before = await runsEnded(page);
  await page.click('#start');
  await page.waitForFunction((count) => Number(document.documentElement.dataset.runsEnded ?? 0) > count,
    before, { timeout });
}

// Chooses the view and waits until the view worker has caught up.
export async function chooseView(page, view, essential) {
  await page.selectOption('#view', view);
  await page.setChecked('#essential', essential);
}

// The bytes that the download button gives for what is shown, once the
// view has been built from every line.
export async function downloadShown(page) {
  await page.evaluate(() => import('./js/page.js').then((m) => m.pageSeams.settled()));
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  return readFileSync(await download.path());
}

// The seam that holds a run before the unit: resolves when the run is held.
export async function holdBefore(page, unit) {
  return page.evaluateHandle((at) => import('./js/run_coordinator.js').then((m) =>
    ({ reached: m.seams.holdBefore(at) })), unit);
}

export async function release(page) {
  await page.evaluate(() => import('./js/run_coordinator.js').then((m) => m.seams.release()));
}
