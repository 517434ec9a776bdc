// SPDX-License-Identifier: Apache-2.0
// The practice log's first load held up by another tab's write, in every engine
// (engines.mjs): the first pass given up after a few seconds must never write once
// the database is free, so a tab opened while another holds a write for 2.5, 4.5
// or 12 seconds shows the stored games once, and a game played then adds one row,
// as a fresh tab's file shows. In Firefox too: a tab closed mid-game and judged by
// visits hours apart, and a tab whose journal another took that then ends its game,
// each one row (Chromium's are in log_once.test.mjs).
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startEngine, engineMissing } from './engines.mjs';
import { keptRows, shortGame, midGame, until, answersIn } from './engines_core.mjs';
import { holdWrite } from './log_helpers.mjs';

for (const name of ['chromium', 'firefox', 'webkit']) {
  const missing = engineMissing(name);
  describe(`${name}: a first load held up by another tab's write`, { skip: missing || false }, () => {
    let engine;
    before(async () => { engine = await startEngine(name); });
    after(async () => { if (engine) await engine.close(); });

    for (const ms of [2500, 4500, 12000]) {
      test(`held ${ms / 1000} s: the stored games once, then one more`, { timeout: 180000 }, async () => {
        const tabs = [];
        const open = async () => { const tab = await engine.open(); tabs.push(tab); return tab; };
        try {
          const holder = await open();
          if (!(await keptRows(holder, 'the first tab to settle', 30000)).length) await shortGame(holder, 1);
          const stored = (await keptRows(holder)).length;
          await holder.run(holdWrite, ms);
          const held = await open();
          assert.equal((await keptRows(held, 'the held-up tab to settle', ms + 40000)).length, stored,
            'the stored games, once');
          await held.front();
          await shortGame(held, 1);
          assert.equal((await keptRows(held)).length, stored + 1);
          const fresh = await open();
          assert.equal((await keptRows(fresh, 'a fresh tab', 30000)).length, stored + 1);
        } finally {
          for (const tab of tabs.reverse()) await tab.close().catch(() => {});
        }
      });
    }
  });
}

// The page's clock moved on by `clock-shift` (milliseconds) in localStorage, and Web
// Locks hidden when asked: what a browser without them (plain http, older Safari) has.
function clockAndLocks(withoutLocks) {
  const real = Date.now.bind(Date);
  Date.now = () => real() + Number(localStorage.getItem('clock-shift') || 0);
  if (withoutLocks) delete Navigator.prototype.locks;
}
const HOUR = 3600 * 1000;
const onQuestion = (n) => (s) => !s.menu && !s.dialog && !s.toast && s.hud && String(s.hud[1]).startsWith(`문항 ${n} /`);
const shiftClock = (tab, ms) => tab.run((shift) => localStorage.setItem('clock-shift', String(shift)), ms);
const journalsTaken = (tab) => tab.run(() => window.Module.boramsolLogStorage.journalsTaken);

// Chromium runs these in log_once.test.mjs on a profile of its own; WebKit's driver
// has no script that runs before the page's own, to move the clock or hide Web Locks by.
for (const name of ['firefox', 'webkit']) {
  const missing = engineMissing(name) || (name === 'webkit' && 'no script before the page\'s own under WebKitWebDriver');
  describe(`${name}: a game's row once across tabs gone for hours`, { skip: missing || false }, () => {
    let engine;
    before(async () => { engine = await startEngine(name); });
    after(async () => { if (engine) await engine.close(); });
    const tabs = [];
    const open = async (withoutLocks) => {
      const tab = await engine.open({ init: [clockAndLocks, withoutLocks] });
      tabs.push(tab);
      return tab;
    };
    const closeAll = async () => { for (const tab of tabs.splice(0).reverse()) await tab.close().catch(() => {}); };

    for (const withoutLocks of [false, true]) {
      test(`${withoutLocks ? 'without' : 'with'} Web Locks, a tab closed mid-game, visits soon after and 1 and 7 hours later: one row`, { timeout: 180000 }, async () => {
        try {
          const first = await open(withoutLocks);
          await shiftClock(first, 0);
          const stored = (await keptRows(first, 'the first tab to settle', 30000)).length;
          await midGame(first);
          await first.close();
          tabs.splice(tabs.indexOf(first), 1);
          await keptRows(await open(withoutLocks), 'a visit soon after', 30000);
          for (const hours of [1, 7]) {
            await shiftClock(tabs[tabs.length - 1], hours * HOUR);
            const later = await open(withoutLocks);
            await keptRows(later, `a visit ${hours} hours later`, 30000);
            await new Promise((r) => setTimeout(r, 2500));  // a lock query given up, a pass after it
            await keptRows(later);
          }
          const rows = await keptRows(await open(withoutLocks), 'a fresh tab', 30000);
          assert.equal(rows.length, stored + 1, rows.join('\n'));
          assert.equal(rows[rows.length - 1].split(',')[1], 'stopped');
        } finally {
          await closeAll();
        }
      });
    }

    test('without Web Locks, a tab frozen mid-game for 7 hours whose journal another took, then ending its game: its real row alone', { timeout: 180000 }, async () => {
      try {
        const left = await open(true);
        await shiftClock(left, 0);
        const stored = (await keptRows(left, 'the tab to settle', 30000)).length;
        await midGame(left);
        await left.run(() => {
          const s = window.Module.boramsolLogStorage;
          clearInterval(s.beatTimer);
          localStorage.setItem(`boramsol-tab-beat:${s.tab}`, String(Date.now() - 3600 * 1000));
        });
        await shiftClock(left, 7 * HOUR);
        const other = await open(true);
        await keptRows(other, 'the other tab', 30000);
        await new Promise((r) => setTimeout(r, 500));
        assert.equal(await journalsTaken(other), 1);
        // Back to the game: a second answer, then Escape.
        await left.front();
        await until(left, 'question 2', onQuestion(2));
        await new Promise((r) => setTimeout(r, 600));  // read, as a player would (the press guard)
        await left.press('ArrowRight');
        await left.press('Space');
        await until(left, 'the answer\'s message', (s) => s.toast);
        await left.press('Escape');
        await keptRows(left, 'the tab after its game', 30000);
        await keptRows(other);
        const rows = await keptRows(await open(true), 'a fresh tab', 30000);
        assert.equal(rows.length, stored + 1, rows.join('\n'));
        assert.equal(answersIn(rows[rows.length - 1]), 2, rows[rows.length - 1]);
      } finally {
        await closeAll();
      }
    });
  });
}
