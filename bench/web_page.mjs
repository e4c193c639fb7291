// SPDX-License-Identifier: MIT
// The page against the terminal, side by side on this machine: the time
// from Start to the closing line (the page, once it has made the run's
// workers and warmed the engine's code, as it does when loaded) and the
// whole process (the terminal), medians; the longest main-thread task while the lines pour in;
// the most memory a worker's module took; the renderer's resident memory
// after the run, once the page is at rest, against the bytes of the lines it
// keeps.
//
//   node bench/web_page.mjs [RUNS] [WORKERS...]
//
// WORKERS: further numbers of workers for the row 10..1 (one and one per
// core always run).
//
// Needs build/web/site (cmake --build --preset web) and
// build/release/cli/morvane-search; prints one table row per measurement.
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { join } from 'node:path';
import { runToEnd, startSite, terminalArguments } from '../tests/web/page_support.mjs';

const runs = Number(process.argv[2] ?? 5);
const moreWorkers = process.argv.slice(3).map(Number);
const search = 'build/release/cli/morvane-search';
// Of this process alone: other benchmarks may run beside it.
const linesFile = join(tmpdir(), `morvane-bench-lines-${process.pid}.txt`);
const everyBox = { onePair: true, twoPairs: true, threePairs: true, factorials: true };
const cases = [
  { name: 'row 10 every box 2027', settings: { rowItem: 0, year: '2027', tolerance: '0', ...everyBox } },
  { name: 'row 8 every box 2020 - 2020', settings: { rowItem: 2, year: '2020', tolerance: '2020', ...everyBox } },
  // The widest of these windows whose lines (0.7 GB) the page still keeps.
  { name: 'row 8 every box 2020 - 1900', settings: { rowItem: 2, year: '2020', tolerance: '1900', ...everyBox } },
];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The terminal's whole process, output to a file as a user would keep it.
function terminalSeconds(settings, threads) {
  const args = terminalArguments(settings, threads);
  const started = process.hrtime.bigint();
  const result = spawnSync('sh', ['-c', `"$0" "$@" > ${linesFile} 2>/dev/null`, search, ...args]);
  if (result.status !== 0) throw new Error(`${search} failed`);
  return Number(process.hrtime.bigint() - started) / 1e9;
}

function parentOf(pid) {
  try {
    // The fields after the program's name, which may hold spaces.
    return Number(readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ')[1]);
  } catch {
    return 0;
  }
}

// Whether the process is this benchmark's own or one of its descendants':
// other browsers on the machine are no part of the page.
function ours(pid) {
  for (let p = Number(pid); p > 1; p = parentOf(p)) if (p === process.pid) return true;
  return false;
}

// The resident memory of the largest renderer of the benchmark's browser, in
// bytes.
function rendererResident() {
  let most = 0;
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!command.includes('chromium') || !command.includes('--type=renderer')) continue;
      if (!ours(pid)) continue;
      const resident = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      most = Math.max(most, Number(resident[1]) * 1024);
    } catch {
      // gone meanwhile
    }
  }
  return most;
}

async function pageRun(site, settings, workers) {
  const page = await site.newPage(`?workers=${workers}`);
  await page.evaluate(() => {
    globalThis.longestTask = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) globalThis.longestTask = Math.max(globalThis.longestTask, entry.duration);
    }).observe({ type: 'longtask' });
  });
  // The page makes the next run's workers ahead; Start is timed from there
  // (a build of the page from before that has no such seam).
  await page.evaluate(() => import('./js/page.js').then((m) => m.pageSeams.workersReady?.()));
  await runToEnd(page, settings, { timeout: 600_000 });
  const measured = await page.evaluate(() => import('./js/page.js').then(async (m) => {
    await m.pageSeams.settled();
    // The page at rest again, as a user finds it a moment after the run: its
    // workers ended, the next run's made.
    await m.pageSeams.workersReady?.();
    const { startedAt, endedAt, workerMemoryBytes, linesKept } = m.pageSeams.lastRun;
    return { seconds: (endedAt - startedAt) / 1000, workerMemoryBytes, linesKept,
      longestTask: globalThis.longestTask };
  }));
  measured.resident = rendererResident();
  await page.close();
  return measured;
}

const site = await startSite();
const cores = availableParallelism();
const mib = (bytes) => (bytes / 2 ** 20).toFixed(0);
console.log('| run | terminal | page | ratio | longest main-thread task | worker memory | renderer after | ' +
  'renderer / lines kept |');
console.log('|---|---|---|---|---|---|---|---|');
for (const { name, settings } of cases) {
  for (const workers of name.startsWith('row 10') ? [1, ...moreWorkers, cores] : [cores]) {
    const terminal = [];
    const page = [];
    for (let i = 0; i < runs; ++i) {
      terminal.push(terminalSeconds(settings, workers));
      page.push(await pageRun(site, settings, workers));
    }
    // The page keeps the terminal's very bytes, while they fit its limit.
    const lineBytes = statSync(linesFile).size;
    const t = median(terminal);
    const p = median(page.map((run) => run.seconds));
    const longest = Math.max(...page.map((run) => run.longestTask));
    const memory = Math.max(...page.map((run) => run.workerMemoryBytes));
    const resident = median(page.map((run) => run.resident));
    const kept = page.every((run) => run.linesKept) ? `${(resident / lineBytes).toFixed(2)} of ` +
      `${mib(lineBytes)} MiB` : 'not kept';
    console.log(`| ${name}, ${workers === 1 ? 'one worker / --threads 1' : `${workers} workers / threads`} | ` +
      `${t.toFixed(2)} s | ${p.toFixed(2)} s | ${(p / t).toFixed(2)} | ${longest.toFixed(0)} ms | ` +
      `${mib(memory)} MiB | ${mib(resident)} MiB | ${kept} |`);
  }
}
await site.stop();
rmSync(linesFile, { force: true });
