// SPDX-License-Identifier: Apache-2.0
// Every game's row stored exactly once, in Chromium on a persistent profile: a first
// load held up by another tab's write (the pass given up must never write later), a
// tab closed mid-game whose journal is judged by later visits hours apart (with Web
// Locks, without them, and with a lock query that never answers), and a tab left
// mid-game for hours that then ends its game (its real row, never the partial one).
// Hours go by on a clock the init script moves; each case counts the rows of a
// fresh tab's file.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitForScreen, onMenu, onQuestion, answerQuestions } from './harness.mjs';
import { HEADER, holdWrite } from './log_helpers.mjs';
import {
  startSite, newProfile, startChromium, openOn, loaded, fileOf, rowsOf, logOf, storeAsEarlierBuild, blankOn, linesOf,
} from './killable.mjs';

const GUARD = { timeout: 240000 };
const HOUR = 3600 * 1000;

let site;
before(async () => { site = await startSite(); });
after(async () => { if (site) await site.close(); });

// The page's clock, moved on by `clock-shift` (milliseconds) in localStorage.
function movableClock() {
  const real = Date.now.bind(Date);
  Date.now = () => real() + Number(localStorage.getItem('clock-shift') || 0);
}
const WITHOUT_LOCKS = () => { delete Navigator.prototype.locks; };
const LOCK_QUERY_HELD = () => {
  if (navigator.locks) navigator.locks.query = () => new Promise(() => {});
};

async function browserWith(profile, scripts) {
  const chromium = await startChromium(profile);
  for (const script of [movableClock, ...scripts]) await chromium.context.addInitScript(script);
  return chromium;
}

// A browser on a fresh profile for `body`, closed whatever happens.
async function withBrowser(scripts, body) {
  const chromium = await browserWith(newProfile(), scripts);
  try {
    await body(chromium);
  } finally {
    await chromium.close();
  }
}

async function openLoaded(chromium) {
  const page = await openOn(chromium, site.baseUrl);
  await loaded(page);
  return page;
}

function settled(page) {
  return page.waitForFunction(() => {
    const s = window.Module.boramsolLogStorage;
    return s.state === 2 && !s.busy && !s.again && !s.unstored && !s.judging;
  }, null, { timeout: 20000 });
}

function journalKeys(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/session_logs', 21);
    open.onsuccess = () => {
      const keys = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA')
        .getAllKeys(IDBKeyRange.bound('/session_logs#journal:', '/session_logs#journal:\uffff'));
      keys.onsuccess = () => { open.result.close(); resolve(keys.result); };
    };
  }));
}

// A fresh tab's rows (the header checked: one, first).
async function freshRows(chromium) {
  const page = await openLoaded(chromium);
  await new Promise((r) => setTimeout(r, 500));
  const lines = linesOf(await fileOf(page));
  await page.close();
  if (!lines.length) return [];
  assert.equal(lines[0], HEADER);
  assert.equal(lines.filter((l) => l === HEADER).length, 1, 'one header line');
  return lines.slice(1);
}

const answersOf = (row) => { const f = row.split(','); return Number(f[7]) + Number(f[8]); };

describe('a first load held up by another tab\'s write', () => {
  for (const ms of [2500, 4500, 12000]) {
    test(`held ${ms / 1000} s over 30 stored games: 30 rows, then 31 after a game`, GUARD, async () => {
      await withBrowser([], async (chromium) => {
        const blank = await blankOn(chromium, site.baseUrl);
        await storeAsEarlierBuild(blank, logOf(rowsOf(30)));
        await blank.evaluate(holdWrite, ms);
        const page = await openOn(chromium, site.baseUrl);
        await page.waitForFunction(() => {
          const s = window.Module && window.Module.boramsolLogStorage;
          return s && s.state === 2 && s.passes > 0;
        }, null, { timeout: ms + 20000 });
        await settled(page);
        assert.equal(linesOf(await fileOf(page)).length, 31, 'the stored games, once');
        await answerQuestions(page, 1);
        await page.keyboard.press('Escape');
        await waitForScreen(page, 'the menu', onMenu);
        await settled(page);
        assert.equal(linesOf(await fileOf(page)).length, 32);
        assert.equal((await freshRows(chromium)).length, 31);
      });
    });
  }
});

describe('a tab closed mid-game, then visits soon after and hours later', () => {
  const cases = [['with Web Locks', []], ['without Web Locks', [WITHOUT_LOCKS]], ['the lock query never answering', [LOCK_QUERY_HELD]]];
  for (const [name, scripts] of cases) {
    test(`${name}: one row for the game`, GUARD, async () => {
      await withBrowser(scripts, async (chromium) => {
        const first = await openLoaded(chromium);
        await answerQuestions(first, 2);
        await waitForScreen(first, 'question 3', onQuestion(3));
        await first.close({ runBeforeUnload: true });
        // A visit soon after, ended before it could judge the closed tab's journal.
        const soon = await openOn(chromium, site.baseUrl);
        await soon.waitForFunction(() => window.Module && window.Module.boramsolLogStorage &&
          window.Module.boramsolLogStorage.passes > 0, null, { timeout: 20000 });
        await soon.close();
        // One an hour later, then one seven hours later.
        for (const hours of [1, 7]) {
          const blank = await blankOn(chromium, site.baseUrl);
          await blank.evaluate((ms) => localStorage.setItem('clock-shift', String(ms)), hours * HOUR);
          await blank.close();
          const later = await openLoaded(chromium);
          await settled(later);
          await later.waitForFunction(() => !window.Module.boramsolLogStorage.judging);
          await new Promise((r) => setTimeout(r, 2500));  // a lock query given up, a pass after it
          await settled(later);
          assert.deepEqual(await journalKeys(later), [], 'the journal judged');
          await later.close();
        }
        const rows = await freshRows(chromium);
        assert.equal(rows.length, 1, rows.join('\n'));
        assert.equal(rows[0].split(',')[1], 'stopped');
      });
    });
  }
});

describe('a tab left mid-game for hours without Web Locks, then ending its game', () => {
  // frozen: the tab's timers stopped meanwhile (its heartbeat too), so that another
  // tab takes its journal; its real row then replaces the one made from the journal.
  for (const frozen of [false, true]) {
    test(frozen ? 'frozen meanwhile: the real row replaces the journal\'s' : 'beating meanwhile: its journal is left alone', GUARD, async () => {
      await withBrowser([WITHOUT_LOCKS], async (chromium) => {
        const left = await openLoaded(chromium);
        await answerQuestions(left, 2);
        await waitForScreen(left, 'question 3', onQuestion(3));
        if (frozen) {
          await left.evaluate(() => {
            const s = window.Module.boramsolLogStorage;
            clearInterval(s.beatTimer);
            localStorage.setItem(`boramsol-tab-beat:${s.tab}`, String(Date.now() - 3600 * 1000));
          });
        }
        await left.evaluate((ms) => localStorage.setItem('clock-shift', String(ms)), 7 * HOUR);
        if (!frozen) {
          // Its heartbeat goes on by the moved clock.
          await left.waitForFunction((ms) => {
            const s = window.Module.boramsolLogStorage;
            return Number(localStorage.getItem(`boramsol-tab-beat:${s.tab}`)) > Date.now() - ms;
          }, 60000, { timeout: 30000 });
        }
        const other = await openLoaded(chromium);
        await settled(other);
        await new Promise((r) => setTimeout(r, 500));
        assert.equal(await other.evaluate(() => window.Module.boramsolLogStorage.journalsTaken), frozen ? 1 : 0);
        // Back to the game: a third answer, then Escape.
        await left.bringToFront();
        await waitForScreen(left, 'question 3', onQuestion(3));
        await left.keyboard.press('Space');
        await waitForScreen(left, 'message 3', (s) => s.toast);
        await left.keyboard.press('Escape');
        await waitForScreen(left, 'the menu', onMenu);
        await settled(left);
        await settled(other);
        const rows = await freshRows(chromium);
        assert.equal(rows.length, 1, rows.join('\n'));
        assert.equal(answersOf(rows[0]), 3, rows[0]);
        assert.equal(linesOf(await fileOf(left)).length, 2, 'the tab\'s own file read anew');
      });
    });
  }
});
