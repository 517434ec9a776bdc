// SPDX-License-Identifier: Apache-2.0
// The core of the browser suite in Firefox (engines_core.mjs, engines.mjs), and what
// is Firefox's own: its downloads panel and the keys after a download.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { coreCases, storageCases, shortGame, keptRows, logFile, until, onMenu } from './engines_core.mjs';
import { startEngine, engineMissing } from './engines.mjs';
import { FILE_NAME } from './log_helpers.mjs';

coreCases('firefox');
storageCases('firefox');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe('firefox: the keys after a download', { skip: engineMissing('firefox') || false }, () => {
  let engine;
  before(async () => { engine = await startEngine('firefox'); });
  after(async () => { if (engine) await engine.close(); });

  test('with Firefox\'s own download settings, Space starts a game right after "연습 기록 내려받기", with no click', { timeout: 120000 }, async () => {
    const tab = await engine.open();
    try {
      await shortGame(tab, 1);
      await keptRows(tab);
      const bytes = await logFile(tab);
      // The menu takes no press in the moment after it came back.
      await sleep(700);
      await tab.click('#log-download');
      const saved = path.join(engine.downloads, FILE_NAME);
      const end = Date.now() + 15000;
      while (!fs.existsSync(saved) || fs.statSync(saved).size < bytes.length) {
        if (Date.now() > end) throw new Error(`no download in ${engine.downloads}: ${fs.readdirSync(engine.downloads)}`);
        await sleep(100);
      }
      assert.equal(fs.readFileSync(saved, 'latin1'), bytes, 'the download holds the game\'s bytes');
      await sleep(500);
      await tab.press('Space');
      const s = await until(tab, 'the game started by Space', (x) => x.hud || x.dialog, 5000).catch(async (err) => {
        throw new Error(`${err.message}\nfocus: ${(await tab.run(() => [document.activeElement && document.activeElement.id, document.hasFocus()]))}`);
      });
      assert.ok(s.hud, 'a game started');
      assert.deepEqual(fs.readdirSync(engine.downloads).filter((n) => n !== FILE_NAME && !n.endsWith('.part')), [],
        'Space did not download again');
      await sleep(700);
      await tab.press('Escape');
      await until(tab, 'the menu', onMenu);
    } finally {
      await tab.close();
    }
  });
});
