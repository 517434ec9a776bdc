// SPDX-License-Identifier: Apache-2.0
// The game against a page that misbehaves: action words that are not words,
// page methods that throw, canvas metrics that are not numbers. The game must go
// on and apply nothing it should not.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowser, openGame, waitForScreen, onMenu } from './harness.mjs';

let env;
before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

test('odd action words, throwing page methods and broken metrics change nothing', { timeout: 90000 }, async () => {
  const game = await openGame(env, { viewport: { width: 1000, height: 700 }, hasTouch: true });
  const { page } = game;
  try {
    await waitForScreen(page, 'the menu', onMenu);
    // Words of every kind the game may be handed, then the page's own queue again.
    await page.evaluate(() => {
      const ui = window.__pellamGameUi;
      const own = ui.consumeAction;
      window.__ownConsume = own;
      const odd = [{}, [], ['start'], { word: 'start' }, 42, -1, NaN, Infinity, true, null, undefined,
        'x'.repeat(1 << 20), 'START', ' start', 'next', 'menu', 'restart', 'bogus', '\u0000', '시작'];
      window.__oddLeft = odd.length;
      ui.consumeAction = () => {
        if (window.__oddLeft > 0) return odd[odd.length - window.__oddLeft--];
        return own();
      };
    });
    await page.waitForFunction(() => window.__oddLeft === 0);
    await page.waitForTimeout(200);
    await waitForScreen(page, 'still the menu', onMenu);

    // setState and focusCanvas throw for a while; the game keeps running.
    await page.evaluate(() => {
      const ui = window.__pellamGameUi;
      window.__realSetState = ui.setState;
      window.__realFocus = ui.focusCanvas;
      window.__thrown = 0;
      ui.setState = () => { window.__thrown++; throw new Error('setState broke'); };
      ui.focusCanvas = () => { throw new Error('focusCanvas broke'); };
      ui.consumeAction = (() => { let once = 'start'; return () => { const w = once; once = ''; return w; }; })();
    });
    await page.waitForFunction(() => window.__thrown >= 1);
    await page.evaluate(() => {
      const ui = window.__pellamGameUi;
      ui.setState = window.__realSetState;
      ui.focusCanvas = window.__realFocus;
      ui.consumeAction = window.__ownConsume;
    });
    // The start went through although the page never heard of it (a failed text is
    // not sent again): the canvas shows the question board.
    await page.waitForFunction(() => {
      const px = document.getElementById('canvas').getContext('2d').getImageData(160, 270, 1, 1).data;
      return px[0] === 198 && px[1] === 172 && px[2] === 132;
    });
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'the menu after Escape', onMenu);

    // Metrics the page could never mean: the finger press falls back to the touch
    // point itself and the game goes on.
    await page.keyboard.press('Space');
    const playing = await waitForScreen(page, 'a question', (s) => s.hud && s.blocks.length === 5);
    await page.evaluate(() => {
      window.__pellamCanvasMetrics = { left: 'a', top: NaN, width: Infinity, height: -5,
        clientX: 'x', clientY: null, viewportWidth: 0 };
    });
    const box = playing.blocks[1].box;
    await page.touchscreen.tap(box.x + box.w / 2, box.y + box.h / 2);
    await page.waitForTimeout(300);
    await page.evaluate(() => { window.__pellamCanvasMetrics = 'not an object'; });
    await page.waitForTimeout(100);
    await page.evaluate(() => { delete window.__pellamCanvasMetrics; });
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'the menu again', onMenu);

    // The page itself gone for a moment, then back: the game hands it the state.
    await page.evaluate(() => { window.__savedUi = window.__pellamGameUi; delete window.__pellamGameUi; });
    await page.keyboard.press('Space');
    await page.waitForTimeout(300);
    await page.evaluate(() => { window.__pellamGameUi = window.__savedUi; });
    await waitForScreen(page, 'the question after the page came back', (s) => s.hud && s.blocks.length === 5);
    assert.deepEqual(game.problems, []);
  } finally {
    await game.close();
  }
});
