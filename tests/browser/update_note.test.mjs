// SPDX-License-Identifier: Apache-2.0
// A new build deployed while a tab of the old one is open: the new build's worker
// installs and waits while that tab is in a game, takes over once the game is
// over, and the old tab then says on its menu that a new build is ready; its
// button opens the new build, with the practice log's rows each there once.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  startBrowser, openGame, waitForScreen, screenshot, siteFolder, onMenu, answerQuestions,
} from './harness.mjs';
import { download, storageSaved, HEADER } from './log_helpers.mjs';
import { startServer } from './serve.mjs';
import { writeServiceWorker } from '../../web/offline/make_service_worker.mjs';

const GUARD = { timeout: 180000 };
const NOTE = '게임이 새로 바뀌었습니다. 아래 단추를 누르시면 바뀐 게임이 열립니다. 연습 기록은 그대로 남습니다.';

// A copy of the built site marked as build `mark` in its page, with its own worker.
function markedSite(folder, mark) {
  fs.cpSync(siteFolder(), folder, {
    recursive: true,
    filter: (src) => !/\.(br|gz)$/.test(src) && path.basename(src) !== 'sw.js',
  });
  const page = path.join(folder, 'index.html');
  fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<html lang="ko">', `<html lang="ko" data-site-build="${mark}">`));
  writeServiceWorker(folder);
  return folder;
}

// The registration's workers as the page sees them: which build each serves.
function workers(page) {
  return page.evaluate(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    return { waiting: !!(reg && reg.waiting), installing: !!(reg && reg.installing) };
  });
}

function noteOf(page) {
  return page.evaluate(() => {
    const note = document.getElementById('update-note');
    return note && note.offsetParent !== null ? note.textContent : '';
  });
}

let env;
let work;
before(async () => {
  env = await startBrowser();
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-update-note-'));
});
after(async () => {
  if (env) await env.close();
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

describe('a new build deployed with an old tab open', () => {
  test('no takeover while the old tab is in a game; then the note on its menu, whose button opens the new build, each row once', GUARD, async () => {
    const a = markedSite(path.join(work, 'a'), 'A');
    const b = markedSite(path.join(work, 'b'), 'B');
    const live = path.join(work, 'live');
    fs.cpSync(a, live, { recursive: true });
    const server = startServer(live, 0);
    const baseUrl = (await server.ready).replace('localhost', '127.0.0.1');
    const game = await openGame({ ...env, baseUrl });
    const context = game.page.context();
    try {
      const page = game.page;
      await waitForScreen(page, 'the menu of build A', onMenu);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
      // A game finished, then one in play (an answer given) when B is deployed.
      await answerQuestions(page, 1);
      await page.keyboard.press('Escape');
      await waitForScreen(page, 'the menu after the first game', onMenu);
      await storageSaved(page, 1);
      await answerQuestions(page, 2);
      fs.cpSync(b, live, { recursive: true });
      await page.evaluate(async () => { await (await navigator.serviceWorker.getRegistration()).update(); });
      await page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration()).waiting, null,
        { timeout: 30000, polling: 100 });
      await new Promise((r) => setTimeout(r, 2000));
      assert.deepEqual(await workers(page), { waiting: true, installing: false }, 'B waits while A is in a game');
      assert.equal(await noteOf(page), '');

      // The game over: B takes over, and A's menu says so.
      await page.keyboard.press('Escape');
      await waitForScreen(page, 'the menu after the second game', onMenu);
      await storageSaved(page, 2);
      await page.waitForFunction(() => !!document.getElementById('update-note'), null, { timeout: 30000 });
      assert.deepEqual(await workers(page), { waiting: false, installing: false });
      assert.equal(await noteOf(page), NOTE + '바뀐 게임 열기');
      assert.equal(await page.evaluate(() => document.documentElement.dataset.siteBuild), 'A');
      const size = await page.evaluate(() => parseFloat(getComputedStyle(document.getElementById('update-reload')).fontSize));
      assert.ok(size >= 24, `the button's type is large (${size}px)`);
      await screenshot(page, 'update-note');
      const before = (await download(page)).text;

      await Promise.all([page.waitForNavigation(), page.click('#update-reload')]);
      await waitForScreen(page, 'the menu of build B', onMenu);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.siteBuild), 'B');
      assert.equal(await noteOf(page), '');
      await page.waitForFunction(() => window.Module.boramsolLogStorage.state === 2 && !window.Module.boramsolLogStorage.busy);
      const after = (await download(page)).text;
      assert.equal(after, before, 'the same log after the reload');
      const rows = after.split('\r\n').filter((line) => line && line !== HEADER);
      assert.equal(rows.length, 2, after);
      assert.deepEqual(rows.map((r) => r.split(',')[1]), ['stopped', 'stopped']);
    } finally {
      await context.close();
      await new Promise((resolve) => server.close(resolve));
    }
  });
});
