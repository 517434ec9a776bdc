// SPDX-License-Identifier: Apache-2.0
// The browser's keys are hers on every screen (zoom, reload, Back and the other
// shortcuts are never cancelled, Ctrl with the wheel zooms over the game too), the
// game's own keys still play, and Back closes the screen on top (the guide, the
// practice log's view, the game's end) before it leaves the site.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openGame, waitForScreen, readScreen, pollUntil, onMenu, onQuestion, READ_FIRST_MS,
} from './harness.mjs';
import { FILE_NAME, HEADER } from './log_helpers.mjs';

const HANG_GUARD = { timeout: 180000 };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Every keydown and wheel event, kept to read later whether anything cancelled it.
function recordEvents() {
  window.__events = [];
  const keep = (event) => { window.__events.push(event); };
  window.addEventListener('keydown', keep, true);
  window.addEventListener('wheel', keep, { capture: true, passive: true });
}

// The browser's own chords, as Playwright names them (trusted events through the
// browser's input), none of which changes the page in a headless browser.
const CHORDS = ['Control+Equal', 'Control+Minus', 'Control+Digit0', 'Control+KeyR', 'F5', 'Alt+ArrowLeft',
  'Control+KeyS', 'Meta+KeyI', 'Control+KeyF', 'Control+Shift+KeyI'];

async function cancelled(page) {
  await page.evaluate(() => { window.__events.length = 0; });
  for (const chord of CHORDS) await page.keyboard.press(chord);
  // Ctrl with the wheel, over the middle of the window.
  const size = page.viewportSize();
  await page.mouse.move(size.width / 2, size.height / 2);
  await page.keyboard.down('Control');
  await page.mouse.wheel(0, -100);
  await page.keyboard.up('Control');
  await sleep(100);
  return page.evaluate(() => window.__events
    .filter((e) => e.defaultPrevented && (e.type === 'wheel' || !['Control', 'Alt', 'Meta', 'Shift'].includes(e.key)))
    .map((e) => `${e.type} ${e.ctrlKey ? 'Ctrl+' : ''}${e.altKey ? 'Alt+' : ''}${e.metaKey ? 'Meta+' : ''}${e.code || ''}`));
}

let env;
before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

const LOG = HEADER + '\r\nkelvory_28_boramsol,stopped,2024-01-01T10:00:00,2024-01-01T10:05:00,300,ko,0,4,1,0,0,4\r\n';

describe('the browser\'s keys stay hers', () => {
  for (const size of [
    { name: 'laptop', viewport: { width: 1366, height: 768 } },
    { name: 'phone', viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 },
  ]) {
    test(`${size.name}: no screen cancels them, and the game takes no word for them`, HANG_GUARD, async () => {
      const game = await openGame(env, { ...size, initScript: recordEvents });
      const { page } = game;
      try {
        await waitForScreen(page, 'the menu', onMenu, 60000);
        await page.evaluate(([name, t]) => window.Module.FS.writeFile(`/session_logs/${name}`, t), [FILE_NAME, LOG]);
        const seen = {};
        seen.menu = await cancelled(page);
        await page.click('#guide-button');
        await waitForScreen(page, 'the guide', (s) => s.dialog && s.dialog.guide);
        seen.guide = await cancelled(page);
        await page.keyboard.press('Escape');
        await waitForScreen(page, 'the menu', onMenu);
        await page.click('#log-open');
        await page.waitForFunction(() => !!document.querySelector('#log-chart .cards'));
        seen.record = await cancelled(page);
        await sleep(READ_FIRST_MS);
        await page.keyboard.press('Escape');
        await waitForScreen(page, 'the menu', onMenu);
        await page.click('#start-button');
        await waitForScreen(page, 'question 1', onQuestion(1));
        // The keys of the game itself.
        if (size.name === 'laptop') await page.focus('#canvas');
        seen.question = await cancelled(page);
        await page.click('#stop-button');
        await sleep(READ_FIRST_MS);
        seen.stop = await cancelled(page);
        assert.deepEqual(seen, { menu: [], guide: [], record: [], question: [], stop: [] });
        const s = await readScreen(page);
        // Escape closed the guide as a key of the game's own, not as a word.
        assert.deepEqual(s.taken, ['guide', 'start'], 'no word for a chord (Ctrl+S, Meta+I)');
        // The game's own keys still play: Escape keeps playing, Space answers.
        await page.keyboard.press('Escape');
        await waitForScreen(page, 'question 1 again', onQuestion(1));
        await page.keyboard.press('Space');
        await waitForScreen(page, 'the message', (x) => x.toast, 10000, { readFirst: false });
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
  }
});

describe('Back closes the screen on top, and only then leaves', () => {
  test('the guide and the practice log\'s view close with Back; on the menu Back leaves', HANG_GUARD, async () => {
    const game = await openGame(env, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    const { page } = game;
    try {
      const research = new URL('research.html', env.baseUrl).href;
      // The game come whole before she goes on to another page.
      await waitForScreen(page, 'the menu', onMenu, 60000);
      await page.goto(research);
      await page.goto(env.baseUrl);
      await waitForScreen(page, 'the menu', onMenu, 60000);
      await page.evaluate(([name, t]) => window.Module.FS.writeFile(`/session_logs/${name}`, t), [FILE_NAME, LOG]);
      const back = () => page.evaluate(() => history.back());

      await page.locator('#guide-button').tap();
      await waitForScreen(page, 'the guide', (s) => s.dialog && s.dialog.guide);
      await back();
      let s = await waitForScreen(page, 'the menu after Back on the guide', onMenu);
      assert.equal(page.url(), env.baseUrl, 'still on the game');

      await sleep(READ_FIRST_MS);
      await page.locator('#log-open').tap();
      await page.waitForFunction(() => !!document.querySelector('#log-chart .cards'));
      await sleep(300);
      await back();
      await pollUntil(() => page.evaluate(() => document.getElementById('log-view').hidden), (hidden) => hidden,
        'the record view closed by Back');
      s = await waitForScreen(page, 'the menu after Back on the record', onMenu);
      assert.equal(page.url(), env.baseUrl, 'still on the game');

      // Closed by its own button, the screen takes its entry with it: one Back leaves.
      await sleep(READ_FIRST_MS);
      await page.locator('#guide-button').tap();
      await waitForScreen(page, 'the guide', (x) => x.dialog && x.dialog.guide);
      await page.locator('#dialog-primary').tap();
      s = await waitForScreen(page, 'the menu', onMenu);
      await sleep(300);
      await back();
      await page.waitForURL(research);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  // The game's end comes after 100 questions: on the page's own fake clock the frames
  // and the press guard's time run as fast as the page can draw them.
  test('the game\'s end closes with Back; then Back leaves', HANG_GUARD, async () => {
    const context = await env.browser.newContext({ viewport: { width: 1366, height: 768 }, locale: 'ko-KR' });
    await context.clock.install();
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (err) => problems.push(err.message));
    const runUntil = async (what, check, ms = 300000) => {
      for (let spent = 0; spent < ms; spent += 250) {
        await page.clock.runFor(250);
        const s = await readScreen(page);
        if (check(s)) return s;
      }
      throw new Error(`no ${what} after ${ms} ms of the page's clock: ${JSON.stringify(await readScreen(page))}`);
    };
    try {
      const research = new URL('research.html', env.baseUrl).href;
      await page.goto(research);
      await page.goto(env.baseUrl);
      await runUntil('menu', onMenu);
      await page.clock.runFor(READ_FIRST_MS);
      await page.click('#start-button');
      // Space on every question and every level's summary, each read first.
      const atEnd = (s) => !!s.dialog && !s.dialog.guide && s.dialog.primary === '메인으로' && !s.hud;
      let end = null;
      for (let presses = 0; !end && presses < 400; presses++) {
        const s = await runUntil('question or summary', (x) => atEnd(x) || (x.hud && !x.toast) || !!x.dialog);
        if (atEnd(s)) end = s;
        else {
          await page.clock.runFor(READ_FIRST_MS);
          await page.keyboard.press('Space');
        }
      }
      assert.ok(end, 'the game\'s end after every level');
      await page.clock.runFor(READ_FIRST_MS);

      await page.evaluate(() => history.back());
      await sleep(500);
      assert.equal(page.url(), env.baseUrl, 'still on the game after Back');
      await runUntil('menu after Back on the game\'s end', onMenu, 5000);
      await page.clock.runFor(1500);
      await page.evaluate(() => history.back());
      await page.waitForURL(research);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  });
});
