// SPDX-License-Identifier: Apache-2.0
// The core of the browser suite, the same cases in every engine (engines_*.test.mjs):
// a level played by mouse and by keys, the log file's bytes, the log kept across a
// reload, a restart of the browser and two tabs, offline play from the service
// worker, the phone layout, and the ways a player leaves a game part-way.
//
// Cases that an engine cannot drive are skipped with the reason; cases the game does
// not pass yet in an engine are marked todo with the reason, so the suite reports
// them without failing.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startEngine, engineMissing, startOtherSite } from './engines.mjs';
import { proverbEndings, answerFor, QUESTIONS, READ_FIRST_MS } from './harness.mjs';
import { FILE_NAME, HEADER } from './log_helpers.mjs';

const HANG_GUARD = { timeout: 120000 };
const TIME = '\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d';
export const ROW = new RegExp(`^kelvory_28_boramsol,(completed|stopped),${TIME},${TIME},-?\\d+,ko,0,(\\d+),(\\d+),0,0,(\\d+)$`);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What the page shows, read in the page (no closures: it is sent as source).
function pageScreen() {
  const $ = (id) => document.getElementById(id);
  const shown = (el) => !!el && !el.hidden && el.getClientRects().length > 0;
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  };
  const overlay = $('overlay');
  if (!overlay) return { none: true };
  return {
    menu: shown($('menu')) && !overlay.classList.contains('starting'),
    loading: shown($('loading')),
    hud: shown($('hud')) ? [...document.querySelectorAll('#hud-left p')].map((p) => p.textContent) : null,
    toast: shown($('toast')) ? $('toast').textContent : null,
    dialog: shown($('veil')) ? { title: $('dialog-title').textContent,
      lines: [...document.querySelectorAll('#dialog-lines li')].map((li) => li.textContent) } : null,
    compact: document.documentElement.classList.contains('compact'),
    stopAsk: shown($('stop-veil')),
    blocks: [...document.querySelectorAll('#blocks .block')].map((el) => ({ text: el.textContent, box: box(el) })),
    endings: [...document.querySelectorAll('#play-endings .ending')].map((el) => ({
      text: el.querySelector('.ending-text').textContent, box: box(el) })),
    prompt: shown($('play')) ? $('play-prompt').textContent : null,
    focus: document.activeElement ? document.activeElement.id || document.activeElement.tagName : null,
    store: window.Module && window.Module.boramsolLogStorage
      ? { state: window.Module.boramsolLogStorage.state, busy: !!window.Module.boramsolLogStorage.busy,
          again: !!window.Module.boramsolLogStorage.again }
      : null,
  };
}

// The browser's keys (zoom, reload, Back, her shortcuts) and Ctrl with the wheel,
// sent to what has the focus: those that something on the page cancelled.
function browserKeysTaken() {
  const keys = [['=', 'Equal', { ctrlKey: true }], ['-', 'Minus', { ctrlKey: true }], ['0', 'Digit0', { ctrlKey: true }],
    ['r', 'KeyR', { ctrlKey: true }], ['F5', 'F5', {}], ['ArrowLeft', 'ArrowLeft', { altKey: true }],
    ['s', 'KeyS', { ctrlKey: true }], ['i', 'KeyI', { metaKey: true }], ['f', 'KeyF', { ctrlKey: true }]];
  const target = document.activeElement || document.body;
  const taken = [];
  for (const [key, code, mods] of keys) {
    const event = new KeyboardEvent('keydown', { key, code, bubbles: true, cancelable: true, ...mods });
    if (!target.dispatchEvent(event)) taken.push(`${Object.keys(mods).join('+')} ${code}`);
    target.dispatchEvent(new KeyboardEvent('keyup', { key, code, bubbles: true, cancelable: true, ...mods }));
  }
  const canvas = document.getElementById('canvas');
  const wheel = new WheelEvent('wheel', { deltaY: -100, ctrlKey: true, bubbles: true, cancelable: true,
    clientX: 200, clientY: 200 });
  if (!canvas.dispatchEvent(wheel)) taken.push('ctrlKey wheel');
  return taken;
}

// The log file as the page's game has it (one character per byte); '' without one.
function pageLogFile(name) {
  try {
    return String.fromCharCode(...window.Module.FS.readFile(`/session_logs/${name}`));
  } catch (e) {
    return '';
  }
}

export async function screenOf(tab) {
  return tab.run(pageScreen);
}

export async function until(tab, what, check, timeout = 15000) {
  const end = Date.now() + timeout;
  let screen;
  for (;;) {
    try {
      // A page caught between two documents may never answer: ask again.
      screen = await Promise.race([screenOf(tab), sleep(5000).then(() => ({ error: 'no answer from the page' }))]);
      if (!screen.error && check(screen)) return screen;
    } catch (err) {
      // The page is between two documents; ask again.
      screen = { error: String(err.message || err) };
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(screen)}`);
    await sleep(50);
  }
}

// A new question or dialog holds presses back for a moment (a double tap's second
// press is not an answer): she reads it first.
const readFirst = () => sleep(READ_FIRST_MS);

export const onMenu = (s) => s.menu && !s.hud && !s.dialog && !s.loading;
const onQuestion = (n) => (s) => !s.menu && !s.dialog && !s.toast && s.hud && s.hud[1] === `문항 ${n} / ${QUESTIONS}`;
// The store has taken in all it was asked to keep.
const settled = (s) => s.store && s.store.state === 2 && !s.store.busy && !s.store.again;

export async function logFile(tab) {
  return tab.run(pageLogFile, FILE_NAME);
}

// The rows of a log file's text, after checking its header and its CR LF ends.
export function rowsOf(text) {
  if (text === '') return [];
  assert.ok(text.endsWith('\r\n'), `the file ends with CR LF: ${JSON.stringify(text)}`);
  const lines = text.slice(0, -2).split('\r\n');
  assert.equal(lines[0], HEADER);
  for (const line of lines.slice(1)) assert.match(line, ROW);
  return lines.slice(1);
}

// Waits until the store has settled and gives the rows of its file.
export async function keptRows(tab, what = 'the store to settle', timeout = 15000) {
  await until(tab, what, (s) => onMenu(s) && settled(s), timeout);
  return rowsOf(await logFile(tab));
}

const endings = proverbEndings();

// The point of the viewport in the middle of the right ending, in either layout.
function rightEnding(screen) {
  if (screen.compact && screen.prompt) {
    const answer = answerFor(screen.prompt, endings);
    return screen.endings.find((e) => e.text === answer).box;
  }
  const answer = answerFor(screen.blocks[0].text, endings);
  return screen.blocks.slice(1).find((b) => b.text === answer).box;
}

export async function startGame(tab) {
  await until(tab, 'the menu', onMenu, 30000);
  await tab.click('#start-button');
  const screen = await until(tab, 'question 1', onQuestion(1));
  await readFirst();
  return screen;
}

// Question `n` answered rightly with a click on its ending; waits for the message.
async function answerByMouse(tab, n) {
  const screen = await until(tab, `question ${n}`, onQuestion(n));
  await readFirst();
  const box = rightEnding(screen);
  await tab.clickAt(box.x + box.w / 2, box.y + box.h / 2);
  return until(tab, `the message of question ${n}`, (s) => s.toast);
}

async function answerByKeys(tab, n) {
  await until(tab, `question ${n}`, onQuestion(n));
  await readFirst();
  await tab.press('ArrowRight');
  await tab.press('Space');
  return until(tab, `the message of question ${n}`, (s) => s.toast);
}

// A game started, `answers` questions answered with Space, then Escape: one stopped row.
export async function shortGame(tab, answers = 1) {
  await startGame(tab);
  for (let n = 1; n <= answers; n++) await answerByKeys(tab, n);
  await until(tab, `question ${answers + 1}`, onQuestion(answers + 1));
  await tab.press('Escape');
  await until(tab, 'the menu after Escape', onMenu);
}

// A game started and its first question answered: question 2 is on the screen.
export async function midGame(tab) {
  await startGame(tab);
  await answerByKeys(tab, 1);
  await until(tab, 'question 2', onQuestion(2));
}

// The number of answers in a row.
export const answersIn = (row) => {
  const m = ROW.exec(row);
  return Number(m[2]) + Number(m[3]);
};

// Options for a case: skipped when the engine cannot drive it, todo while the
// game does not pass it in this engine.
function caseOptions(engineName, { skip = {}, todo = {} } = {}) {
  return { ...HANG_GUARD, skip: skip[engineName] || false, todo: todo[engineName] || false };
}

// Cases the game does not pass yet, by engine: the reason is in the report.
export const NOT_YET = {};

export function coreCases(engineName, { todo = NOT_YET } = {}) {
  const missing = engineMissing(engineName);
  describe(`${engineName}: the core of the browser suite`, { skip: missing || false }, () => {
    let engine;
    before(async () => {
      engine = await startEngine(engineName);
      console.log(`# ${engineName} ${await engine.version()}`);
    });
    after(async () => {
      if (engine) await engine.close();
    });

    test('a level plays by mouse and by keys, and its row is kept with the game\'s bytes across a reload', HANG_GUARD, async () => {
      const tab = await engine.open();
      try {
        const started = Date.now();
        await until(tab, 'the menu', onMenu, 30000);
        console.log(`# ${engineName}: the menu in ${Date.now() - started} ms`);
        assert.deepEqual(await keptRows(tab), [], 'a fresh profile has no log');
        await startGame(tab);
        for (let n = 1; n <= 3; n++) {
          const s = await answerByMouse(tab, n);
          assert.equal(s.toast, '맞았습니다.', `question ${n} by mouse`);
        }
        for (let n = 4; n <= QUESTIONS; n++) await answerByKeys(tab, n);
        const summary = await until(tab, 'the level summary', (s) => s.dialog && s.dialog.title === '단계를 마쳤습니다');
        const score = Number(/이번 단계 점수 (\d) \/ 5/.exec(summary.dialog.lines[0])[1]);
        assert.ok(score >= 3, summary.dialog.lines[0]);
        await readFirst();
        await tab.click('#dialog-secondary');
        const rows = await keptRows(tab);
        assert.equal(rows.length, 1);
        const m = ROW.exec(rows[0]);
        assert.deepEqual([m[1], Number(m[2]), Number(m[2]) + Number(m[3]), Number(m[4])], ['stopped', score, QUESTIONS, score]);
        const bytes = await logFile(tab);
        await tab.reload();
        assert.equal(rowsOf(await logFile(tab)).length <= 1, true);
        await keptRows(tab, 'the store after the reload');
        assert.equal(await logFile(tab), bytes, 'the same bytes after a reload');
      } finally {
        await tab.close();
      }
    });

    test('two tabs each keep their game', HANG_GUARD, async () => {
      const a = await engine.open();
      const b = await engine.open();
      try {
        const before = (await keptRows(a)).length;
        // A tab in the background gets no frames in some engines: the player
        // plays the tab in front.
        await a.front();
        await shortGame(a, 1);
        await b.front();
        await shortGame(b, 2);
        await keptRows(b);
        await a.front();
        await a.reload();
        const rows = await keptRows(a, 'the store after the reload');
        assert.equal(rows.length, before + 2, rows.join('\n'));
        assert.deepEqual(rows.slice(before).map(answersIn).sort(), [1, 2]);
      } finally {
        await b.close();
        await a.close();
      }
    });

    test('the browser quit and started again still has the log', caseOptions(engineName, {
      skip: { webkit: 'MiniBrowser under WebKitWebDriver keeps its data for one session only' },
    }), async () => {
      const a = await engine.open();
      let bytes;
      try {
        await shortGame(a, 1);
        await keptRows(a);
        bytes = await logFile(a);
      } finally {
        await a.close();
      }
      await engine.restart();
      const b = await engine.open();
      try {
        await keptRows(b, 'the store after the restart');
        assert.equal(await logFile(b), bytes, 'the same bytes after a restart');
      } finally {
        await b.close();
      }
    });

    test('offline: after one visit the page loads from the service worker and a game is kept', HANG_GUARD, async () => {
      const tab = await engine.open();
      try {
        await until(tab, 'the menu', onMenu, 30000);
        const end = Date.now() + 30000;
        while (!(await tab.run(() => !!(navigator.serviceWorker && navigator.serviceWorker.controller)))) {
          if (Date.now() > end) throw new Error('the service worker never took the page');
          await sleep(200);
        }
        const before = (await keptRows(tab)).length;
        await engine.site.stop();
        try {
          await tab.reload();
          await shortGame(tab, 1);
          const rows = await keptRows(tab);
          assert.equal(rows.length, before + 1);
        } finally {
          await engine.site.start();
        }
      } finally {
        await tab.close();
      }
    });

    test('the phone layout: the page draws the question, a tap answers, the subtitle keeps its words together', HANG_GUARD, async () => {
      const width = Math.max(390, engine.narrowestWidth);
      const tab = await engine.open({ width, height: 844 });
      try {
        await until(tab, 'the menu', onMenu, 30000);
        const lines = await tab.run(() => {
          // The subtitle's lines, from the place of each of its characters.
          const el = document.getElementById('menu-subtitle');
          const node = el.firstChild;
          const range = document.createRange();
          const out = [];
          let top = null;
          for (let i = 0; i < node.length; i++) {
            range.setStart(node, i);
            range.setEnd(node, i + 1);
            const r = range.getClientRects()[0];
            if (!r) continue;
            if (top === null || r.top > top + 2) {
              out.push('');
              top = r.top;
            }
            out[out.length - 1] += node.data[i];
          }
          return { lines: out.map((l) => l.trim()), innerWidth, keepAll: getComputedStyle(el).wordBreak };
        });
        assert.equal(lines.keepAll, 'keep-all');
        assert.ok(lines.lines.every((l) => l.split(' ').length >= 2), `a word alone on a line: ${JSON.stringify(lines)}`);
        const s = await startGame(tab);
        assert.equal(s.compact, true, 'the compact layout');
        const box = rightEnding(s);
        await tab.clickAt(box.x + box.w / 2, box.y + box.h / 2);
        const after = await until(tab, 'the message', (x) => x.toast);
        assert.equal(after.toast, '맞았습니다.');
        const style = await tab.run(() => getComputedStyle(document.getElementById('log-view')).wordBreak);
        assert.equal(style, 'keep-all', 'the record view breaks Korean only between words');
      } finally {
        await tab.close();
      }
    });

    test('the browser keeps her keys on every screen, and a double click on "계속하기" answers nothing', HANG_GUARD, async () => {
      const tab = await engine.open();
      try {
        await until(tab, 'the menu', onMenu, 30000);
        assert.deepEqual(await tab.run(browserKeysTaken), [], 'on the menu');
        await startGame(tab);
        assert.deepEqual(await tab.run(browserKeysTaken), [], 'during a question');
        await tab.click('#stop-button');
        await until(tab, 'the stop question', (s) => s.stopAsk);
        await readFirst();
        assert.deepEqual(await tab.run(browserKeysTaken), [], 'on the stop question');
        const box = await tab.run(() => {
          const r = document.getElementById('stop-no').getBoundingClientRect();
          return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
        });
        const started = Date.now();
        await tab.clickAt(box.x, box.y);
        await sleep(Math.max(0, started + 200 - Date.now()));
        await tab.clickAt(box.x, box.y);
        const gap = Date.now() - started;
        await sleep(700);
        const s = await screenOf(tab);
        assert.ok(onQuestion(1)(s) && !s.stopAsk, `the question behind answered after ${gap} ms: ${JSON.stringify(s)}`);
        // A key that closes the question does not reach the game either.
        await tab.click('#stop-button');
        await until(tab, 'the stop question again', (x) => x.stopAsk);
        await readFirst();
        await tab.press('Escape');
        await tab.press('Escape');
        await sleep(700);
        const after = await screenOf(tab);
        assert.ok(onQuestion(1)(after) && !after.stopAsk, `the second Escape left the game: ${JSON.stringify(after)}`);
        console.log(`# ${engineName}: double click on 계속하기 (${gap} ms) and a double Escape keep the question`);
      } finally {
        await tab.close();
      }
    });

    describe('leaving a game part-way', () => {
      test('a reload mid-game keeps the game as stopped', HANG_GUARD, async () => {
        const tab = await engine.open();
        try {
          const before = (await keptRows(tab)).length;
          await midGame(tab);
          await tab.reload();
          const rows = await keptRows(tab, 'the store after the reload');
          assert.equal(rows.length, before + 1);
          assert.equal(answersIn(rows.at(-1)), 1);
        } finally {
          await tab.close();
        }
      });

      test(`a tab closed mid-game keeps its game, ${engineName === 'firefox' ? 20 : 5} times in a row`, caseOptions(engineName, { todo: { ...todo.closedTab } }), async () => {
        const keeper = await engine.open();
        try {
          const before = (await keptRows(keeper)).length;
          const runs = Number(process.env.BORAMSOL_CLOSE_RUNS || (engineName === 'firefox' ? 20 : 5));
          for (let i = 0; i < runs; i++) {
            const tab = await engine.open();
            await midGame(tab);
            await tab.close();
          }
          await sleep(500);
          await keeper.reload();
          const rows = await keptRows(keeper, 'the store after the closed tabs');
          assert.equal(rows.length - before, runs, `games kept of ${runs} closed tabs`);
        } finally {
          await keeper.close();
        }
      });

      for (const [how, notYet, leave] of [
        ['for another site, then back by the address', todo.cachedPage || {}, async (tab, other, base) => {
          await tab.goto(other);
          await tab.goto(base);
        }],
        ['for the research page, then back by its link', todo.cachedPage || {}, async (tab) => {
          await tab.goto(new URL('research.html', engine.site.baseUrl).href);
          await tab.click('a.back');
        }],
        ['for another site, then back with the Back button', todo.cachedPageBack || {}, async (tab, other) => {
          await tab.goto(other);
          await tab.run(() => { setTimeout(() => history.back(), 0); });
        }],
      ]) {
        test(`left mid-game ${how}: the game is kept and the log goes on working`,
          caseOptions(engineName, { todo: notYet }), async () => {
            const other = await startOtherSite();
            const tab = await engine.open();
            try {
              const before = (await keptRows(tab)).length;
              await midGame(tab);
              await leave(tab, other.url, engine.site.baseUrl);
              let rows = await keptRows(tab, 'the store after coming back', 10000);
              assert.equal(rows.length, before + 1, 'the game left part-way is kept');
              await shortGame(tab, 2);
              rows = await keptRows(tab, 'the store after the next game', 10000);
              assert.equal(rows.length, before + 2, 'the next game is kept too');
              await tab.reload();
              rows = await keptRows(tab, 'the store after a reload', 10000);
              assert.equal(rows.length, before + 2);
            } finally {
              await tab.close();
              await other.close();
            }
          });
      }

      // Back from the research page shows the menu again, from the back-forward cache
      // where the engine keeps it: the keys are the game's, not the link's she left
      // by, so that Return starts a game instead of opening the page again.
      test('the research page from the menu, then Back: Return starts a game', HANG_GUARD, async () => {
        const tab = await engine.open();
        try {
          await until(tab, 'the menu', onMenu, 30000);
          await readFirst();
          await tab.click('#menu-doc');
          let there = false;
          for (let i = 0; i < 200 && !there; i++) {
            there = await tab.run(() => location.pathname.endsWith('research.html') && document.readyState === 'complete')
              .catch(() => false);
            if (!there) await sleep(50);
          }
          assert.ok(there, 'the research page');
          await tab.run(() => { setTimeout(() => history.back(), 0); });
          const s = await until(tab, 'the menu again', (x) => onMenu(x) && x.focus !== 'menu-doc', 15000);
          assert.notEqual(s.focus, 'menu-doc');
          await readFirst();
          await tab.press('Enter');
          await until(tab, 'a game started by Return', onQuestion(1));
          assert.ok(!(await tab.run(() => location.pathname)).endsWith('research.html'));
          await readFirst();
          await tab.press('Escape');
          await until(tab, 'the menu', onMenu);
        } finally {
          await tab.close();
        }
      });
    });
  });
}

// ---- Storage a browser may delete.

// Run before the page's scripts: the browser made to look like another, and every
// call of persist() counted. `as`: { ua, platform, touch, standalone, persisted, permission }.
function pretend(as) {
  const define = (object, name, value) => Object.defineProperty(object, name, { get: () => value, configurable: true });
  if (as.ua) define(Navigator.prototype, 'userAgent', as.ua);
  if (as.platform) define(Navigator.prototype, 'platform', as.platform);
  if (as.touch !== undefined) define(Navigator.prototype, 'maxTouchPoints', as.touch);
  if (as.standalone !== undefined) define(Navigator.prototype, 'standalone', as.standalone);
  if (as.standalone) {
    const match = window.matchMedia.bind(window);
    window.matchMedia = (q) => (/display-mode:\s*standalone/.test(q) ? { matches: true, media: q } : match(q));
  }
  // A new tab starts as a first visit; its reloads keep what the player did.
  if (!sessionStorage.getItem('pretended')) {
    sessionStorage.setItem('pretended', '1');
    localStorage.removeItem('boramsol-keep-note-seen');
  }
  window.__persistCalls = 0;
  if (navigator.storage) {
    const proto = Object.getPrototypeOf(navigator.storage);
    proto.persist = function () { window.__persistCalls += 1; return Promise.resolve(true); };
    if (as.persisted !== undefined) proto.persisted = () => Promise.resolve(as.persisted);
  }
  if (as.permission && navigator.permissions) {
    const query = navigator.permissions.query.bind(navigator.permissions);
    navigator.permissions.query = (d) => (d && d.name === 'persistent-storage'
      ? Promise.resolve({ state: as.permission }) : query(d));
  }
}

const IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 18_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.5 Mobile/15E148 Safari/604.1';
const IPAD = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.5 Safari/605.1.15';
const CHROMIUM_UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Safari/537.36';
const FIREFOX_UA = 'Mozilla/5.0 (X11; Linux x86_64; rv:153.0) Gecko/20100101 Firefox/153.0';

function keepNote() {
  const note = document.getElementById('keep-note');
  const r = note.getBoundingClientRect();
  return {
    shown: !note.hidden && r.height > 0,
    text: note.innerText.replace(/\s+/g, ' '),
    inView: r.top >= 0 && r.bottom <= innerHeight + 1,
    buttons: [...note.querySelectorAll('button')].filter((b) => b.getClientRects().length > 0).map((b) => b.textContent),
    persistCalls: window.__persistCalls,
  };
}

export function storageCases(engineName) {
  const missing = engineMissing(engineName);
  describe(`${engineName}: storage the browser may delete`, { skip: missing || false }, () => {
    let engine;
    before(async () => { engine = await startEngine(engineName); });
    after(async () => { if (engine) await engine.close(); });

    const cases = [
      { what: 'Safari on an iPhone, from the address', as: { ua: IPHONE, platform: 'iPhone', touch: 5 }, size: { width: 390, height: 844 }, note: true },
      { what: 'Safari on an iPad that calls itself a Mac', as: { ua: IPAD, platform: 'MacIntel', touch: 5 }, size: { width: 1024, height: 768 }, note: true },
      { what: 'Safari on an iPhone, from the Home Screen', as: { ua: IPHONE, platform: 'iPhone', touch: 5, standalone: true }, size: { width: 390, height: 844 }, note: false },
      { what: 'this engine as it is', as: {}, note: false },
    ];
    const NO_INIT = 'WebKitWebDriver runs no script before the page\'s own, so the page cannot be shown another browser';
    for (const c of cases) {
      const asIs = Object.keys(c.as).length === 0;
      test(`${c.what}: ${c.note ? 'the menu says once how to keep the record' : 'no note'}`,
        { ...HANG_GUARD, skip: engineName === 'webkit' && !asIs ? NO_INIT : false }, async () => {
        const tab = await engine.open({ ...(c.size || {}), init: asIs && engineName === 'webkit' ? undefined : [pretend, c.as] });
        try {
          await until(tab, 'the menu', onMenu, 30000);
          const note = await tab.run(keepNote);
          assert.equal(note.shown, c.note, note.text);
          if (!c.note) return;
          assert.ok(note.inView, 'the note is on the screen');
          for (const part of ['홈 화면에 추가', '공유', '네모에 위쪽 화살표', '연습 기록 내려받기', '알겠습니다']) assert.ok(note.text.includes(part), `${part} in ${note.text}`);
          // The menu's own download is named, not offered a second time.
          assert.deepEqual(note.buttons, ['알겠습니다']);
          await tab.click('#keep-note-close');
          assert.equal((await tab.run(keepNote)).shown, false, 'gone once read');
          await tab.reload();
          await until(tab, 'the menu after a reload', onMenu, 30000);
          assert.equal((await tab.run(keepNote)).shown, false, 'said once');
        } finally {
          await tab.close();
        }
      });
    }

    // Persistent storage asked for only where no prompt can come of it.
    const asks = [
      { what: 'not yet kept for good, the browser decides alone', as: { ua: CHROMIUM_UA, persisted: false, permission: 'prompt' }, calls: 1 },
      { what: 'already kept for good', as: { persisted: true, permission: 'granted' }, calls: 0 },
      { what: 'refused before', as: { persisted: false, permission: 'denied' }, calls: 0 },
      { what: 'Firefox, which would ask the player', as: { ua: FIREFOX_UA, persisted: false, permission: 'prompt' }, calls: 0 },
      { what: 'Firefox, with the permission given', as: { ua: FIREFOX_UA, persisted: false, permission: 'granted' }, calls: 1 },
    ];
    for (const c of asks) {
      test(`persistent storage, ${c.what}: ${c.calls ? 'asked for' : 'not asked for'}`,
        { ...HANG_GUARD, skip: engineName === 'webkit' ? NO_INIT : false }, async () => {
        const tab = await engine.open({ init: [pretend, c.as] });
        try {
          await until(tab, 'the menu', onMenu, 30000);
          await sleep(200);
          assert.equal((await tab.run(keepNote)).persistCalls, c.calls);
        } finally {
          await tab.close();
        }
      });
    }
  });
}
