// SPDX-License-Identifier: MIT
// The page's labels: the window's own Russian texts, or English ones. The
// result lines are the terminal's in either language.

const texts = {
  ru: {
    title: 'Новогодняя Задача Morvane',
    switchTo: 'English',
    row: 'Ряд',
    year: 'Год =',
    tolerance: 'Прошлые годы -',
    kinds: 'Варианты',
    signsOnly: 'Только знаки',
    onePair: 'Одна пара скобок',
    twoPairs: 'Две пары скобок',
    threePairs: 'Три пары скобок',
    factorials: 'С учётом факториалов',
    signCombinations: 'Знаковые  перестановки:',
    factorialCombinations: 'Факториальные перестановки',
    placements: 'Скобочные перестановки:',
    candidates: 'Всего перестановок:',
    start: 'Запуск перебора вариантов',
    stop: 'Прервать перебор вариантов',
    results: 'Результаты',
    view: 'Вид',
    viewLines: 'строки',
    viewExpressions: 'выражения',
    viewJson: 'JSON Lines',
    viewTally: 'сводка по значениям',
    essential: 'только нужные скобки',
    download: 'Скачать',
    copy: 'Копировать',
    copied: 'Скопировано.',
    notWhole: 'не целое десятичное число (от -9223372036854775808 до 9223372036854775807)',
    negative: 'не может быть меньше нуля',
    elapsed: (time) => `прошло ${time}`,
    left: (time) => `осталось около ${time}`,
    lines: (count) => `строк: ${count}`,
    leftOut: (one, two, three) => `не показаны: одна пара ${one}, две пары ${two}, три пары ${three}`,
    notKept: 'Строк больше 1 ГиБ: они больше не хранятся, счётчики и сводка по значениям идут дальше.',
    viewNeedsLines: 'Для этого вида нужны строки, а они не хранятся.',
    failed: (message) => `Поиск не удался: ${message}`,
    noWebAssembly: 'Этой странице нужен браузер с WebAssembly и Web Workers; в этом браузере их нет.',
    chartCaption: 'Число решений для каждого значения, по видам.',
    kindNames: ['только знаки', 'только факториалы', 'одна пара', 'одна пара с факториалами',
      'две пары', 'две пары с факториалами', 'три пары', 'три пары с факториалами'],
  },
  en: {
    title: 'Morvane New Year Puzzle',
    switchTo: 'Русский',
    row: 'Row',
    year: 'Year =',
    tolerance: 'Past years -',
    kinds: 'Arrangements',
    signsOnly: 'Signs only',
    onePair: 'One pair of brackets',
    twoPairs: 'Two pairs of brackets',
    threePairs: 'Three pairs of brackets',
    factorials: 'With factorials',
    signCombinations: 'Sign combinations:',
    factorialCombinations: 'Factorial combinations',
    placements: 'Bracket placements:',
    candidates: 'Candidates evaluated:',
    start: 'Start the search',
    stop: 'Stop the search',
    results: 'Results',
    view: 'View',
    viewLines: 'lines',
    viewExpressions: 'expressions',
    viewJson: 'JSON Lines',
    viewTally: 'tally by value',
    essential: 'essential brackets only',
    download: 'Download',
    copy: 'Copy',
    copied: 'Copied.',
    notWhole: 'not a whole decimal number (from -9223372036854775808 to 9223372036854775807)',
    negative: 'must not be negative',
    elapsed: (time) => `${time} so far`,
    left: (time) => `about ${time} left`,
    lines: (count) => `lines: ${count}`,
    leftOut: (one, two, three) => `left out: one pair ${one}, two pairs ${two}, three pairs ${three}`,
    notKept: 'Over 1 GiB of lines: they are no longer kept; the counters and the tally go on.',
    viewNeedsLines: 'This view needs the lines, and they are not kept.',
    failed: (message) => `The search failed: ${message}`,
    noWebAssembly: 'This page needs a browser with WebAssembly and Web Workers; this one has neither.',
    chartCaption: 'Hits for each value, by kind.',
    kindNames: ['signs only', 'factorials only', 'one pair', 'one pair with factorials',
      'two pairs', 'two pairs with factorials', 'three pairs', 'three pairs with factorials'],
  },
};

const storageKey = 'morvane-language';

function storedLanguage() {
  try {
    return localStorage.getItem(storageKey) === 'en' ? 'en' : 'ru';
  } catch {
    return 'ru';  // storage may be off
  }
}

let language = storedLanguage();
const listeners = [];

// The text of a label in the chosen language.
export function label(name) {
  return texts[language][name];
}

export function currentLanguage() {
  return language;
}

// Sets the language, remembers it, and relabels the page.
export function setLanguage(next) {
  language = next === 'en' ? 'en' : 'ru';
  try {
    localStorage.setItem(storageKey, language);
  } catch {
    // The choice then lasts for this visit only.
  }
  applyLabels();
}

// Called after every change of language.
export function onLanguageChange(listener) {
  listeners.push(listener);
}

export function applyLabels() {
  document.documentElement.lang = language;
  document.title = label('title');
  for (const element of document.querySelectorAll('[data-label]')) {
    element.textContent = label(element.dataset.label);
  }
  const switcher = document.getElementById('language');
  switcher.textContent = label('switchTo');
  switcher.lang = language === 'ru' ? 'en' : 'ru';
  for (const listener of listeners) listener();
}
