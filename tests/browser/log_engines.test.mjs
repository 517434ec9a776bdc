// SPDX-License-Identifier: Apache-2.0
// The practice log's first load held up by another tab's write, in every engine
// (engines.mjs): the first pass given up after a few seconds must never write once
// the database is free, so a tab opened while another holds a write for 2.5, 4.5
// or 12 seconds shows the stored games once, and a game played then adds one row,
// as a fresh tab's file shows.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startEngine, engineMissing } from './engines.mjs';
import { keptRows, shortGame } from './engines_core.mjs';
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
