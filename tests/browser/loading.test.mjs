// SPDX-License-Identifier: Apache-2.0
// While the game's code is still on its way, the start menu already shows its
// fixed texts, says that the game is loading, and offers no button that could do
// nothing yet.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openGame, readScreen, waitForScreen, pollUntil, screenshot, accessibilityViolations,
} from './harness.mjs';

let env;
before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

test('the menu shows its texts at once and its buttons only when the game is ready', { timeout: 60000 }, async () => {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const game = await openGame(env, {
    // The wasm is held back until the test has looked at the page.
    route: ['**/boramsol.*.wasm', async (route) => { await held; await route.continue(); }],
  });
  const { page } = game;
  try {
    await page.waitForSelector('#menu-title');
    const early = await page.evaluate(() => {
      const visible = (el) => !!el && el.getClientRects().length > 0 && getComputedStyle(el).visibility === 'visible';
      return {
        title: visible(document.getElementById('menu-title')) && document.getElementById('menu-title').textContent,
        loading: visible(document.getElementById('loading-text')),
        buttons: [...document.querySelectorAll('#menu button')].filter(visible).map((b) => b.textContent),
      };
    });
    assert.deepEqual(early, { title: '보람솔', loading: true, buttons: [] });
    assert.equal((await readScreen(page)).menu, false, 'not yet a menu to use');
    release();
    const ready = await waitForScreen(page, 'the menu', (s) => s.menu && !s.loading);
    assert.equal(ready.focus, 'start-button');
    assert.deepEqual(game.problems, []);
  } finally {
    release();
    await game.close();
  }
});

// A load that cannot finish: the game's code or its .wasm refused, or the .wasm
// never coming (the page's wait for a byte shortened from its 30 s for the test).
test('a load that fails or stalls says so in Korean and offers "다시 시도"; the practice log stays', { timeout: 120000 }, async () => {
  const failures = [
    { name: 'wasm refused', pattern: '**/boramsol.*.wasm', handler: (route) => route.abort() },
    { name: 'code refused', pattern: '**/boramsol.*.js', handler: (route) => route.abort() },
    { name: 'wasm stalled', pattern: '**/boramsol.*.wasm', handler: () => {}, stalls: true },
  ];
  const game = await openGame(env, {
    viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3,
    serviceWorkers: 'block',
    initScript: () => { window.__boramsolLoadTimeoutMs = 2000; },
  });
  const { page } = game;
  const context = page.context();
  const logFile = () => page.evaluate(() => {
    try {
      return new TextDecoder().decode(window.Module.FS.readFile('/session_logs/kelvory_28_boramsol_sessions.csv'));
    } catch (e) {
      return '';
    }
  });
  try {
    // One game in the log first: answered once, left with Escape.
    await waitForScreen(page, 'the menu', (s) => s.menu && !s.loading);
    await page.keyboard.press('Space');
    await waitForScreen(page, 'a question', (s) => s.hud && !s.toast);
    await page.waitForTimeout(700);
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'the menu', (s) => s.menu && !s.hud);
    await page.waitForFunction(() => {
      const s = window.Module && window.Module.boramsolLogStorage;
      return s && s.state === 2 && s.saves >= 1 && !s.busy;
    }, null, { timeout: 10000 });
    const kept = await logFile();
    assert.equal(kept.trim().split(/\r?\n/).length, 2, 'a header and one row');

    for (const failure of failures) {
      await context.route(failure.pattern, failure.handler);
      const started = Date.now();
      await page.reload({ waitUntil: 'domcontentloaded' });
      const shown = await pollUntil(() => page.evaluate(() => {
        const el = (id) => document.getElementById(id);
        const visible = (e) => !!e && !e.closest('[hidden]') && e.getClientRects().length > 0;
        return {
          text: el('loading-text').textContent,
          hint: visible(el('loading-hint')) ? el('loading-hint').textContent : null,
          retry: visible(el('loading-retry')) ? el('loading-retry').textContent : null,
          retryHeight: el('loading-retry').getBoundingClientRect().height,
          focus: document.activeElement && document.activeElement.id,
          menuButtons: [...document.querySelectorAll('#menu button')]
            .filter((b) => b.getClientRects().length && getComputedStyle(b).visibility === 'visible').length,
        };
      }), (s) => s.retry !== null, `the failure of "${failure.name}"`, 15000);
      assert.equal(shown.text, '게임을 불러오지 못했습니다.', failure.name);
      assert.match(shown.hint, /다시 시도해 주세요/);
      assert.equal(shown.retry, '다시 시도');
      assert.ok(shown.retryHeight >= 56, `"다시 시도" is ${shown.retryHeight} px high`);
      assert.equal(shown.focus, 'loading-retry');
      assert.equal(shown.menuButtons, 0, 'no menu button that could do nothing');
      if (failure.name === 'wasm stalled') assert.ok(Date.now() - started >= 1900, 'the stall was waited for');
      if (failure.name === 'wasm refused') await screenshot(page, 'page-failed-load');
      assert.deepEqual(await accessibilityViolations(page), [], failure.name);

      // The network back: "다시 시도" loads the game, and its log is as it was. The
      // game's code here, only its .wasm is fetched again, within the page; without
      // its code the page loads again.
      await context.unroute(failure.pattern);
      if (failure.name === 'code refused') {
        await Promise.all([page.waitForEvent('domcontentloaded'), page.locator('#loading-retry').tap()]);
      } else {
        await page.locator('#loading-retry').tap();
      }
      await waitForScreen(page, `the menu after "${failure.name}" and "다시 시도"`, (s) => s.menu && !s.loading, 20000);
      await page.waitForFunction(() => {
        const s = window.Module && window.Module.boramsolLogStorage;
        return s && s.state === 2 && !s.busy;
      }, null, { timeout: 10000 });
      assert.equal(await logFile(), kept, `the log after "${failure.name}"`);
    }
  } finally {
    await game.close();
  }
});
