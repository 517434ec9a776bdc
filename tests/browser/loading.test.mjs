// While the game's code is still on its way, the start menu already shows its
// fixed texts, says that the game is loading, and offers no button that could do
// nothing yet.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowser, openGame, readScreen, waitForScreen } from './harness.mjs';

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
