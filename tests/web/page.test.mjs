// SPDX-License-Identifier: MIT
// The page in a real browser against the terminal program: the same bytes
// for every view, stop, bad fields, the keyboard, and a browser without
// WebAssembly.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  chooseView, downloadShown, fillSettings, holdBefore, isIdle, release, runToEnd, shownCounters,
  startSite, terminalCounters, terminalOutput, views,
} from './page_support.mjs';

const interruptionLine = Buffer.from('Процесс поиска решений прерван.\n');
const closingLine = Buffer.from('Поиск решений завершён.\n');
const everyBox = { onePair: true, twoPairs: true, threePairs: true, factorials: true };

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site.stop();
});

// Twenty settings of rows 4..8 with every box, drawn once from a fixed seed:
// negative years and wide tolerances among them, row 8 kept to narrow
// windows so that each run stays small.
function drawnSettings() {
  let state = 20270101;
  const next = (n) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % n;
  };
  return Array.from({ length: 20 }, () => {
    const rowItem = 2 + next(5);
    const year = String(next(4001) - 2000);
    const tolerance = String(rowItem === 2 ? next(30) : [0, 5, 100, 2020, 100000][next(5)]);
    return { rowItem, year, tolerance, ...everyBox };
  });
}

// Runs with fewer boxes: signs only, whose hits no box's counter counts, and
// factorials alone.
const fewerBoxes = [
  { rowItem: 6, year: '10', tolerance: '3' },
  { rowItem: 2, year: '100', tolerance: '60' },
  { rowItem: 5, year: '-30', tolerance: '40', factorials: true },
];

function boxesOf(settings) {
  const names = [['onePair', 'one pair'], ['twoPairs', 'two pairs'], ['threePairs', 'three pairs'],
    ['factorials', 'factorials']].filter(([box]) => settings[box]).map(([, name]) => name);
  if (names.length === 4) return 'every box';
  return names.length > 0 ? names.join(', ') : 'signs only';
}

describe('the same bytes as the terminal', () => {
  test('row 10, every box, 2027: the downloaded lines', async () => {
    const page = await site.newPage();
    const settings = { rowItem: 0, year: '2027', tolerance: '0', ...everyBox };
    await runToEnd(page, settings);
    const shown = await downloadShown(page);
    assert.ok(shown.equals(terminalOutput(settings)), 'the lines differ from the terminal\'s');
    assert.deepEqual(page.failures, []);
    await page.close();
  });

  // There the workers share one buffer of the run's shared parts, rather
  // than a copy each.
  test('row 10, every box, 2027, served cross-origin isolated: the downloaded lines', async () => {
    const isolatedSite = await startSite({ isolated: true });
    try {
      const page = await isolatedSite.newPage();
      assert.equal(await page.evaluate(() => globalThis.crossOriginIsolated), true);
      const settings = { rowItem: 0, year: '2027', tolerance: '0', ...everyBox };
      await runToEnd(page, settings);
      const shown = await downloadShown(page);
      assert.ok(shown.equals(terminalOutput(settings)), 'the lines differ from the terminal\'s');
      assert.deepEqual(page.failures, []);
    } finally {
      await isolatedSite.stop();
    }
  });

  for (const settings of [...drawnSettings(), ...fewerBoxes]) {
    const name = `row ${10 - settings.rowItem}, ${settings.year} - ${settings.tolerance}, ` +
      boxesOf(settings);
    test(`${name}: the counters and every view`, async () => {
      const page = await site.newPage();
      await runToEnd(page, settings);
      assert.equal(await shownCounters(page), terminalCounters(settings));
      for (const [view, essential, options] of views) {
        await chooseView(page, view, essential);
        const shown = await downloadShown(page);
        const expected = terminalOutput(settings, options);
        assert.ok(shown.equals(expected),
          `${view}${essential ? ' with essential brackets' : ''}: ${shown.length} bytes, the terminal's ${expected.length}`);
      }
      assert.deepEqual(page.failures, []);
      await page.close();
    });
  }
});

describe('stop', () => {
  test('held in the middle: an exact prefix, then the interruption line; a new start works', async () => {
    const page = await site.newPage();
    const settings = { rowItem: 0, year: '2027', tolerance: '0', ...everyBox };
    const held = await holdBefore(page, 20);
    await fillSettings(page, settings);
    await page.click('#start');
    await held.evaluate((hold) => hold.reached);
    await page.click('#start');
    await release(page);
    assert.ok(await isIdle(page));
    const shown = await downloadShown(page);
    const full = terminalOutput(settings);
    const prefix = shown.subarray(0, shown.length - interruptionLine.length);
    assert.ok(shown.subarray(prefix.length).equals(interruptionLine), 'no interruption line at the end');
    assert.ok(full.subarray(0, prefix.length).equals(prefix), 'the lines are no prefix of the terminal\'s');
    assert.ok(prefix.toString().split('\n').length > 100, 'the ranges before the hold hold hits');
    assert.ok(prefix.length < full.length - closingLine.length, 'the run stopped before its end');

    const small = { rowItem: 6, year: '10', tolerance: '3', ...everyBox };
    await runToEnd(page, small);
    assert.ok((await downloadShown(page)).equals(terminalOutput(small)));
    assert.deepEqual(page.failures, []);
    await page.close();
  });

  // The first Start waits for the view worker: both presses land meanwhile.
  test('a double click on Start starts one run', async () => {
    const page = await site.newPage();
    const settings = { rowItem: 6, year: '10', tolerance: '3', ...everyBox };
    await fillSettings(page, settings);
    await page.evaluate(() => {
      const start = document.getElementById('start');
      start.click();
      start.click();
    });
    await page.waitForFunction(() => document.documentElement.dataset.runsEnded === '1');
    assert.equal(await page.evaluate(() => document.documentElement.dataset.runsStarted), '1');
    assert.ok((await downloadShown(page)).equals(terminalOutput(settings)));
    assert.deepEqual(page.failures, []);
    await page.close();
  });

  test('with the keyboard alone: started from a field with Enter, stopped with Enter', async () => {
    const page = await site.newPage();
    const held = await holdBefore(page, 3);
    for (let i = 0; i < 10 && await page.evaluate(() => document.activeElement.id) !== 'row'; ++i)
      await page.keyboard.press('Tab');
    await page.keyboard.press('Home');  // the row 10..1
    await page.keyboard.press('Tab');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('2027');
    for (const id of ['one-pair', 'two-pairs', 'three-pairs', 'factorials']) {
      while (await page.evaluate(() => document.activeElement.id) !== id) await page.keyboard.press('Tab');
      await page.keyboard.press('Space');
    }
    await page.keyboard.press('Enter');
    await held.evaluate((hold) => hold.reached);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'start');
    await page.keyboard.press('Enter');
    await release(page);
    assert.ok(await isIdle(page));
    const shown = await downloadShown(page);
    const full = terminalOutput({ rowItem: 0, year: '2027', tolerance: '0', ...everyBox });
    assert.ok(shown.subarray(shown.length - interruptionLine.length).equals(interruptionLine));
    const prefix = shown.subarray(0, shown.length - interruptionLine.length);
    assert.ok(full.subarray(0, prefix.length).equals(prefix));
    await page.close();
  });
});

describe('fields', () => {
  const bad = [
    ['year', '', 'notWhole'], ['year', ' 2027', 'notWhole'], ['year', '2027 ', 'notWhole'],
    ['year', '0x10', 'notWhole'], ['year', '2027.0', 'notWhole'], ['year', '1e3', 'notWhole'],
    ['year', '+', 'notWhole'], ['year', '-', 'notWhole'], ['year', '+-5', 'notWhole'],
    ['year', '２０２７', 'notWhole'], ['year', '9223372036854775808', 'notWhole'],
    ['year', '-9223372036854775809', 'notWhole'], ['tolerance', '-1', 'negative'],
    ['tolerance', '9223372036854775808', 'notWhole'], ['tolerance', 'десять', 'notWhole'],
  ];
  test('a text that is no whole decimal number of the 64-bit range stops the start', async () => {
    const page = await site.newPage();
    for (const [field, text, problem] of bad) {
      await fillSettings(page, { rowItem: 6, year: '10', tolerance: '0' });
      await page.fill(`#${field}`, text);
      await page.click('#start');
      const said = await page.textContent(`#${field}-problem`);
      const expected = await page.evaluate((name) => import('./js/labels.js').then((m) => m.label(name)), problem);
      assert.equal(said, expected, `${field} '${text}'`);
      assert.ok(await isIdle(page), `${field} '${text}' started a run`);
      assert.equal(await page.textContent('#candidates'), '0', `${field} '${text}' started a run`);
      assert.equal(await page.getAttribute(`#${field}`, 'aria-invalid'), 'true');
      assert.equal(await page.inputValue(`#${field}`), text, 'the text was replaced');
    }
    await page.close();
  });

  test('texts the terminal takes: a plus, leading zeros, the ends of the range', async () => {
    const page = await site.newPage();
    for (const [year, tolerance] of [['+2027', '007'], ['-9223372036854775808', '0'],
      ['9223372036854775807', '9223372036854775807']]) {
      const settings = { rowItem: 6, year, tolerance, factorials: true };
      await runToEnd(page, settings);
      assert.equal(await page.textContent('#year-problem'), '');
      assert.ok((await downloadShown(page)).equals(terminalOutput(settings)), `${year} - ${tolerance}`);
    }
    await page.close();
  });
});

describe('the page', () => {
  test('runs one after another, each on workers made for it: the terminal\'s lines each time', async () => {
    const page = await site.newPage();
    for (const settings of [{ rowItem: 6, year: '10', tolerance: '3', ...everyBox },
      { rowItem: 5, year: '-30', tolerance: '40', factorials: true }]) {
      await page.evaluate(() => import('./js/page.js').then((m) => m.pageSeams.workersReady()));
      await runToEnd(page, settings);
      assert.ok((await downloadShown(page)).equals(terminalOutput(settings)));
      assert.equal(await shownCounters(page), terminalCounters(settings));
    }
    assert.deepEqual(page.failures, []);
    await page.close();
  });

  test('after a run that failed, the next one says how it goes, not the failure', async () => {
    const page = await site.newPage();
    // A worker's unit fails once, as when its module runs out of memory;
    // after the warm-up's units.
    await page.evaluate(() => import('./js/page.js').then((m) => m.pageSeams.workersReady()));
    await page.evaluate(() => import('./js/engine_client.js').then(({ EngineWorker }) => {
      const call = EngineWorker.prototype.call;
      EngineWorker.prototype.call = function (name, ...rest) {
        if (name !== 'compute') return call.call(this, name, ...rest);
        EngineWorker.prototype.call = call;
        return Promise.reject(new Error('out of memory'));
      };
    }));
    const settings = { rowItem: 6, year: '10', tolerance: '3', ...everyBox };
    await runToEnd(page, settings);
    assert.match(await page.textContent('#status'), /out of memory/);
    await runToEnd(page, settings);
    assert.ok((await downloadShown(page)).equals(terminalOutput(settings)));
    const lineCount = terminalOutput(settings).toString().split('\n').length - 1;
    const expected = await page.evaluate((count) => import('./js/labels.js')
      .then((m) => m.label('lines')(count)), lineCount);
    assert.equal(await page.textContent('#status'), expected);
    await page.close();
  });

  test('past the limit of kept lines: counters and tally go on', async () => {
    const page = await site.newPage();
    await page.evaluate(() => import('./js/page.js').then((m) => { m.pageSeams.lineLimitBytes = 4096; }));
    const settings = { rowItem: 4, year: '2020', tolerance: '2020', ...everyBox };
    await runToEnd(page, settings);
    const notKept = await page.evaluate(() => import('./js/labels.js').then((m) => m.label('notKept')));
    const status = await page.textContent('#status');
    assert.ok(status.includes(notKept));
    assert.doesNotMatch(status, /\.\./, 'a sentence ends twice');
    assert.equal(await page.locator('.list-rows .row').count(), 0);
    await chooseView(page, 'tally', false);
    assert.ok((await downloadShown(page)).equals(terminalOutput(settings, ['--tally'])));
    await page.close();
  });

  test('a wide window\'s tally past the memory kept for it: still the terminal\'s', async () => {
    const page = await site.newPage();
    // 16 KiB for what the real bound gives 512 MiB: some 1,900 values
    // with hits pass it many times over.
    await page.evaluate(() => import('./js/page.js').then((m) => { m.pageSeams.tallyMemoryBytes = 16384; }));
    const settings = { rowItem: 4, year: '0', tolerance: '1000000000000', ...everyBox };
    await runToEnd(page, settings);
    for (const [essential, options] of [[false, ['--tally']], [true, ['--tally', '--essential-brackets']]]) {
      await chooseView(page, 'tally', essential);
      assert.ok((await downloadShown(page)).equals(terminalOutput(settings, options)),
        `the tally${essential ? ' with essential brackets' : ''} differs from the terminal's`);
    }
    assert.deepEqual(page.failures, []);
    await page.close();
  });

  test('copy puts the view shown on the clipboard', async () => {
    const page = await site.newPage();
    await site.browser.context.grantPermissions(['clipboard-read', 'clipboard-write'],
      { origin: new URL(site.address).origin });
    const settings = { rowItem: 6, year: '10', tolerance: '0', twoPairs: true, factorials: true };
    await runToEnd(page, settings);
    // A view of its own, so that the run's lines would not pass for it.
    await chooseView(page, 'expressions', true);
    await page.evaluate(() => import('./js/page.js').then((m) => m.pageSeams.settled()));
    await page.click('#copy');
    const [said, copied] = await page.evaluate(() => import('./js/page.js').then(async (m) =>
      [await m.pageSeams.copied, await navigator.clipboard.readText()]));
    const expected = await page.evaluate(() => import('./js/labels.js').then((m) => m.label('copied')));
    assert.equal(said, expected);
    assert.equal(copied, terminalOutput(settings, ['--format', 'expressions', '--essential-brackets'])
      .toString());
    await page.close();
  });

  test('English labels are remembered; the lines stay the terminal\'s', async () => {
    const page = await site.newPage();
    await page.click('#language');
    assert.equal(await page.textContent('#start'), 'Start the search');
    await page.reload();
    assert.equal(await page.textContent('#start'), 'Start the search');
    assert.equal(await page.getAttribute('html', 'lang'), 'en');
    const settings = { rowItem: 6, year: '10', tolerance: '0', twoPairs: true, factorials: true };
    await runToEnd(page, settings);
    assert.ok((await downloadShown(page)).equals(terminalOutput(settings)));
    await page.click('#language');
    assert.equal(await page.textContent('#start'), 'Запуск перебора вариантов');
    await page.close();
  });

  test('every field and counter has its label; nothing is wider than a phone or a wide screen', async () => {
    const page = await site.newPage();
    for (const width of [360, 1920]) {
      await page.setViewportSize({ width, height: 800 });
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
      assert.ok(overflow <= 0, `${overflow} px wider than ${width} px`);
    }
    const unlabelled = await page.evaluate(() => [...document.querySelectorAll('input, select')]
      .filter((field) => field.labels.length === 0).map((field) => field.id));
    assert.deepEqual(unlabelled, []);
    const unnamedCounters = await page.evaluate(() => [...document.querySelectorAll('output')]
      .filter((counter) => !(counter.getAttribute('aria-labelledby') ?? '').split(' ')
        .some((id) => document.getElementById(id)?.textContent.trim()))
      .map((counter) => counter.id));
    assert.deepEqual(unnamedCounters, []);
    await page.close();
  });

  test('a browser without WebAssembly gets a sentence, not a blank page', async () => {
    const page = await site.browser.context.newPage();
    await page.addInitScript(() => { delete globalThis.WebAssembly; });
    await page.goto(site.address);
    assert.ok(await page.isVisible('#unsupported'));
    assert.match(await page.textContent('#unsupported'), /WebAssembly/);
    assert.ok(await page.isHidden('#page'));
    await page.close();
  });
});
