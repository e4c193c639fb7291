// SPDX-License-Identifier: MIT
// The page: the window's inputs, a run on every core, its lines and views.
//
// Data flow: the inputs make a request; a Run hands its units to the
// workers and applies their outcomes in order; each outcome's lines and its
// hits as the engine decided them go to the kept lines, its counters to the
// counters, its hits to the view worker's tally; the view shown, when it is
// not the lines themselves, is built from the kept hits by the view worker.

import { applyLabels, label, onLanguageChange, setLanguage, currentLanguage } from './labels.js';
import { problemOf } from './fields.js';
import { largestChunkBytes } from './chunked_bytes.js';
import { LineStore } from './line_store.js';
import { VirtualList } from './virtual_list.js';
import { Run } from './run_coordinator.js';
import { EngineWorker } from './engine_client.js';
import { WorkerPool } from './worker_pool.js';
import { drawTallyChart, kindColour } from './tally_chart.js';
import { release } from './release.js';
import { OffThreadMemory } from './off_thread_memory.js';

// Settings that tests change; the page itself never does.
export const pageSeams = {
  // Past this many bytes of lines, the page stops keeping them.
  lineLimitBytes: 2 ** 30,
  // What a wide tally keeps in a worker's module before it goes to the
  // engine's files (0: the engine's own bound).
  tallyMemoryBytes: 0,
  // Resolves once the view worker has answered every call made so far, so
  // that what the page shows is built from every line applied.
  settled: () => viewWorker.call('ping'),
  // Resolves once the next run's workers have their engines: the benchmark
  // times a run from Start on a page that has made them.
  workersReady: () => pool.ready(),
  // What the benchmark reads of the last run: when it began and ended
  // (performance.now()), the most memory a worker's module took, and whether
  // its lines are still kept.
  lastRun: { startedAt: 0, endedAt: 0, workerMemoryBytes: 0, linesKept: true },
  // The last copy: resolves, once its text is on the clipboard or the
  // clipboard refused it, with the sentence the status line then shows.
  copied: null,
};

const element = (id) => document.getElementById(id);

function supported() {
  return typeof WebAssembly === 'object' && typeof WebAssembly.compile === 'function' &&
    typeof Worker === 'function';
}

// Workers: one per hardware thread, or as the address asks (?workers=K).
function workerCount() {
  const asked = Number.parseInt(new URLSearchParams(location.search).get('workers') ?? '', 10);
  if (Number.isInteger(asked) && asked > 0) return asked;
  return Math.max(1, navigator.hardwareConcurrency || 4);
}

const fields = {
  row: element('row'),
  year: element('year'),
  tolerance: element('tolerance'),
  onePair: element('one-pair'),
  twoPairs: element('two-pairs'),
  threePairs: element('three-pairs'),
  factorials: element('factorials'),
};
// In the engine's order: one, two, three pairs, factorials, signs only.
const hitOutputs = ['one-pair-hits', 'two-pair-hits', 'three-pair-hits', 'factorial-hits',
  'signs-only-hits'].map(element);
const startButton = element('start');
const viewSelect = element('view');
const essentialBox = element('essential');
const statusLine = element('status');

// The kept lines' largest arrays made, and the workers' arrays freed once
// copied, on a thread of their own while a run goes.
const memory = new OffThreadMemory(largestChunkBytes, 8);

// The run's state, and what the page shows of it.
const lines = new LineStore(Infinity, memory);
const viewLines = new LineStore();
const tallyLines = new LineStore();
let tallyRows = [];
let run = null;
let request = null;
let endLines = null;
let counters = null;
let startedAt = 0;
let endedAt = 0;
let note = '';  // a sentence about the run for the status line
let leftOut = [0, 0, 0];

// Made once the browser is known to run them.
let viewWorker = null;
let pool = null;
// A Start that waits for what its run needs: a second press meanwhile (a
// double click) starts no second run.
let starting = null;

function freshCounters() {
  return { signCombinations: 0, factorialCombinations: 0, placements: 0, candidates: 0,
    totalVariants: 0, hits: [0, 0, 0, 0, 0] };
}

// Which view is shown: the lines as they are, a view the view worker
// builds from them, or a tally.
function choice() {
  const view = viewSelect.value;
  const essential = essentialBox.checked;
  return { view, essential, ownLines: view === 'lines' && !essential,
    runTally: view === 'tally' && !essential };
}

function shownStore() {
  const { view, ownLines } = choice();
  if (ownLines) return lines;
  return view === 'tally' ? tallyLines : viewLines;
}

const decoder = new TextDecoder();

function rowOf(i) {
  const row = document.createElement('div');
  row.className = 'row';
  if (i < 0) {
    row.textContent = 'X';
    return row;
  }
  const store = shownStore();
  if (store === tallyLines) {
    row.classList.add('tally-row');
    if (i === 0) row.classList.add('tally-head');
    for (const cell of decoder.decode(store.lineBytes(i)).split('\t')) {
      const span = document.createElement('span');
      span.textContent = cell;
      row.append(span);
    }
  } else {
    row.textContent = store.line(i);
  }
  return row;
}

const list = new VirtualList(element('list'), rowOf);

// --- The view worker's views -----------------------------------------------

let viewGeneration = 0;
let tallyTimer = null;

// Whether the view shown is built by the view worker from the kept lines.
function viewBuilt() {
  const { ownLines, runTally } = choice();
  return !ownLines && !runTally && lines.kept;
}

// Feeds a block to the view being built: its hits, or its lines when they
// are no hit lines; arrays of their own, which go to the view worker.
function feedView({ decided, lines: bytes }) {
  const generation = viewGeneration;
  const message = decided ? { slot: 1, decided } : { slot: 1, lines: bytes };
  viewWorker.call('viewTake', message, [(decided ?? bytes).buffer]).then((viewed) => {
    const current = generation === viewGeneration;
    if (current && choice().view !== 'tally') viewLines.append(viewed.lines, viewed.ends);
    else release(viewed.lines, viewed.ends);
    if (!current) return;
    leftOut = viewed.leftOut;
    refresh();
  }, showFailure);
}

// Starts the shown view again from the first kept line.
function restartView() {
  ++viewGeneration;
  viewLines.clear();
  leftOut = [0, 0, 0];
  const { view, essential } = choice();
  if (viewBuilt() && request) {
    viewWorker.call('viewBegin', { slot: 1, request, format: view === 'tally' ? 'lines' : view,
      essential, tally: view === 'tally', tallyMemoryBytes: pageSeams.tallyMemoryBytes })
      .catch(showFailure);
    for (const copy of lines.copiesOfBlocks()) feedView(copy);
  }
  tallyLines.clear();
  tallyRows = [];
  list.setCount(shownStore().shownCount, { reset: true });
  // A table is read from its head; lines follow the run to its end.
  list.following = view !== 'tally';
  if (view === 'tally') refreshTally();
  refresh();
}

// Asks the view worker for the tally so far, after every line sent before.
function refreshTally() {
  const { view, essential } = choice();
  if (view !== 'tally' || !request || (essential && !lines.kept)) return;
  const generation = viewGeneration;
  viewWorker.call('tally', { slot: essential ? 1 : 0 }).then(({ table }) => {
    if (generation !== viewGeneration) {
      release(table);
      return;
    }
    const ends = [];
    for (let i = 0; i < table.length; ++i) if (table[i] === 10) ends.push(i + 1);
    tallyLines.clear();
    tallyLines.append(table, Uint32Array.from(ends));
    tallyLines.trim();
    tallyRows = [];
    for (let i = 1; i < tallyLines.lineCount; ++i)
      tallyRows.push(tallyLines.line(i).split('\t').map((cell, k) => (k === 0 ? cell : Number(cell))));
    list.setCount(tallyLines.shownCount);
    drawChart();
    refresh();
  }, showFailure);
}

function drawChart() {
  const shown = choice().view === 'tally' && tallyRows.length > 0;
  element('chart').hidden = !shown;
  if (!shown) return;
  drawTallyChart(element('chart-canvas'), tallyRows);
  const legend = element('chart-caption');
  legend.replaceChildren(label('chartCaption'));
  label('kindNames').forEach((name, kind) => {
    if (!tallyRows.some((row) => row[kind + 1] > 0)) return;
    const item = document.createElement('span');
    item.className = 'legend-item';
    const swatch = document.createElement('i');
    swatch.style.background = kindColour(kind);
    item.append(swatch, name);
    legend.append(' ', item);
  });
}

// --- The run ---------------------------------------------------------------

function readRequest() {
  let fine = true;
  for (const [name, tolerance] of [['year', false], ['tolerance', true]]) {
    const problem = problemOf(fields[name].value, { tolerance });
    element(`${name}-problem`).textContent = problem ? label(problem) : '';
    fields[name].setAttribute('aria-invalid', problem ? 'true' : 'false');
    fine = fine && !problem;
  }
  if (!fine) return null;
  return {
    rowItem: Number(fields.row.value),
    year: fields.year.value,
    tolerance: fields.tolerance.value,
    onePair: fields.onePair.checked,
    twoPairs: fields.twoPairs.checked,
    threePairs: fields.threePairs.checked,
    factorials: fields.factorials.checked,
  };
}

function setRunning(running) {
  for (const field of Object.values(fields)) field.disabled = running;
  startButton.dataset.label = running ? 'stop' : 'start';
  startButton.textContent = label(startButton.dataset.label);
  // Runs started and ended so far, complete or not: what a test or the
  // benchmark waits for.
  const root = document.documentElement;
  const counted = running ? 'runsStarted' : 'runsEnded';
  root.dataset[counted] = String(Number(root.dataset[counted] ?? 0) + 1);
  if (!running) {
    lines.trim();
    memory.enough();
    endedAt = performance.now();
    pageSeams.lastRun.endedAt = endedAt;
    pageSeams.lastRun.linesKept = lines.kept;
  }
}

// Adds lines, and their hits as decided (null for no hit lines), to the
// kept ones, and to the view being built. The lines' arrays are the kept
// lines' from now on; the hits' stays the caller's.
function keepLines(bytes, ends, decided = null) {
  const wasKept = lines.kept;
  const viewed = viewBuilt() && ends.length > 0;
  const forView = viewed && (decided ? { decided: decided.slice() } : { lines: bytes.slice() });
  if (!lines.append(bytes, ends, decided) && wasKept) {
    note = 'notKept';
    restartView();
    return;
  }
  if (viewed) feedView(forView);
}

function keepLine(text) {
  const bytes = new TextEncoder().encode(`${text}\n`);
  keepLines(bytes, Uint32Array.of(bytes.byteLength));
}

async function start() {
  const asked = readRequest();
  if (!asked) {
    // Where the text to mend is, for whoever works the page by keyboard.
    document.querySelector('#settings [aria-invalid=true]')?.focus();
    return;
  }
  request = asked;
  endLines ??= await viewWorker.call('endLines');
  lines.clear();
  lines.limitBytes = pageSeams.lineLimitBytes;
  counters = freshCounters();
  note = '';
  // A failure was the last run's: this one's status replaces it.
  delete statusLine.dataset.failed;
  startedAt = performance.now();
  endedAt = 0;
  pageSeams.lastRun = { startedAt, endedAt, workerMemoryBytes: 0, linesKept: true };
  setRunning(true);
  viewWorker.call('viewBegin', { slot: 0, request, format: 'lines', essential: false, tally: true,
    tallyMemoryBytes: pageSeams.tallyMemoryBytes }).catch(showFailure);
  restartView();
  run = new Run(request, pool, {
    header(info) {
      counters.signCombinations = info.signCombinations;
      counters.factorialCombinations = info.factorialCombinations;
      keepLine(info.header);
      refresh();
    },
    unit(outcome) {
      counters.candidates += outcome.candidates;
      counters.placements = outcome.placements;
      counters.totalVariants = outcome.totalVariants;
      outcome.hits.forEach((count, i) => { counters.hits[i] += count; });
      pageSeams.lastRun.workerMemoryBytes = Math.max(pageSeams.lastRun.workerMemoryBytes,
        outcome.memoryBytes);
      keepLines(outcome.lines, outcome.ends, outcome.decided);
      // The kept lines have a copy of the hits: the hits themselves go to
      // the tally.
      viewWorker.call('viewTake', { slot: 0, decided: outcome.decided }, [outcome.decided.buffer])
        .catch(showFailure);
      refresh();
    },
    end() {
      run = null;
      keepLine(endLines.closingLine);
      setRunning(false);
      refreshTally();
      refresh();
    },
    failed: showFailure,
  });
  memory.want();
}

function stop() {
  if (!run) return;
  run.stop();
  run = null;
  keepLine(endLines.interruptionLine);
  setRunning(false);
  refreshTally();
  refresh();
}

function showFailure(error) {
  if (run) {
    run.stop();
    run = null;
    setRunning(false);
  }
  note = '';
  statusLine.textContent = label('failed')(error.message);
  statusLine.dataset.failed = 'true';
}

// --- What the page shows ----------------------------------------------------

let refreshQueued = false;

// Redraws counters, progress and the list at the next frame.
function refresh() {
  if (refreshQueued) return;
  refreshQueued = true;
  requestAnimationFrame(() => {
    refreshQueued = false;
    showCounters();
    list.setCount(shownStore().shownCount);
    if (run && choice().view === 'tally' && !tallyTimer) {
      tallyTimer = setTimeout(() => {
        tallyTimer = null;
        refreshTally();
      }, 500);
    }
  });
}

function clock(milliseconds) {
  const seconds = Math.round(milliseconds / 1000);
  const minutes = Math.floor(seconds / 60);
  return `${minutes}:${String(seconds % 60).padStart(2, '0')}`;
}

function showCounters() {
  if (!counters) return;
  element('sign-combinations').textContent = counters.signCombinations;
  element('factorial-combinations').textContent = counters.factorialCombinations;
  element('placements').textContent = counters.placements;
  element('candidates').textContent = counters.candidates;
  counters.hits.forEach((count, i) => { hitOutputs[i].textContent = count; });
  const share = counters.totalVariants > 0 ? counters.candidates / counters.totalVariants : 0;
  element('progress').value = share;
  const elapsed = (endedAt || performance.now()) - startedAt;
  let progress = label('elapsed')(clock(elapsed));
  if (run && share > 0) progress += `, ${label('left')(clock((elapsed * (1 - share)) / share))}`;
  element('progress-text').textContent = progress;

  if (statusLine.dataset.failed) return;
  const parts = [];
  const { view, essential, ownLines } = choice();
  if (lines.kept || ownLines) parts.push(label('lines')(shownStore().lineCount));
  if (essential && lines.kept) parts.push(label('leftOut')(...leftOut));
  if (note) parts.push(label(note));
  if (!lines.kept && !(view === 'tally' && !essential)) parts.push(label('viewNeedsLines'));
  // Some parts are whole sentences with their own full stop.
  statusLine.textContent = parts.map((part, i) =>
    (i < parts.length - 1 && !part.endsWith('.') ? `${part}.` : part)).join(' ');
}

// --- Downloads --------------------------------------------------------------

let downloadUrl = null;

function shownFile() {
  const { view } = choice();
  const name = `morvane-${10 - Number(request?.rowItem ?? 1)}-${request?.year ?? ''}`;
  if (view === 'tally') return { blob: tallyLines.blob('text/tab-separated-values'), name: `${name}.tsv` };
  if (view === 'json') return { blob: shownStore().blob('application/jsonl'), name: `${name}.jsonl` };
  return { blob: shownStore().blob('text/plain;charset=utf-8'), name: `${name}.txt` };
}

function download() {
  const { blob, name } = shownFile();
  if (downloadUrl) URL.revokeObjectURL(downloadUrl);
  downloadUrl = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = downloadUrl;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
}

async function copy() {
  try {
    await navigator.clipboard.writeText(await shownFile().blob.text());
    statusLine.textContent = label('copied');
  } catch (error) {
    statusLine.textContent = error.message;
  }
  return statusLine.textContent;
}

// --- Wiring -------------------------------------------------------------------

function boot() {
  applyLabels();
  if (!supported()) {
    element('page').hidden = true;
    const message = element('unsupported');
    message.textContent = label('noWebAssembly');
    message.hidden = false;
    return;
  }
  viewWorker = new EngineWorker();
  pool = new WorkerPool(workerCount());
  element('settings').addEventListener('submit', (event) => {
    event.preventDefault();
    if (run) {
      // Enter in a field never stops a run; the button does.
      if (event.submitter === startButton) stop();
      return;
    }
    if (starting) return;
    const fromField = document.activeElement !== startButton;
    starting = start().then(() => { if (fromField && run) startButton.focus(); }, showFailure)
      .finally(() => { starting = null; });
  });
  // Enter starts from any field, the lists and boxes too.
  element('settings').addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.target === startButton || event.target.tagName === 'INPUT' &&
        event.target.type !== 'checkbox') return;
    event.preventDefault();
    element('settings').requestSubmit();
  });
  for (const name of ['year', 'tolerance']) {
    fields[name].addEventListener('input', () => {
      if (element(`${name}-problem`).textContent) readRequest();
    });
  }
  viewSelect.addEventListener('change', restartView);
  essentialBox.addEventListener('change', restartView);
  element('download').addEventListener('click', download);
  element('copy').addEventListener('click', () => { pageSeams.copied = copy(); });
  element('language').addEventListener('click', () =>
    setLanguage(currentLanguage() === 'ru' ? 'en' : 'ru'));
  onLanguageChange(() => {
    for (const name of ['year', 'tolerance']) {
      if (element(`${name}-problem`).textContent) readRequest();
    }
    startButton.textContent = label(startButton.dataset.label);
    drawChart();
    refresh();
  });
  window.addEventListener('resize', drawChart);
}

boot();
