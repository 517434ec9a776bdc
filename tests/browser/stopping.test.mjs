// SPDX-License-Identifier: Apache-2.0
// Leaving a game without a keyboard: the top bar's "그만하기" asks once, then the
// game goes back to the menu with its session written as stopped (as Escape does);
// the browser's Back button asks the same during a game and leaves as ever outside
// one; the question is kept to itself by the keys.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openGame, waitForScreen, onMenu, onQuestion, screenshot, accessibilityViolations, READ_FIRST_MS,
} from './harness.mjs';
import { FILE_NAME } from './log_helpers.mjs';

const HANG_GUARD = { timeout: 120000 };
let env;

before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

const SIZES = [
  { name: 'phone', viewport: { width: 390, height: 844 }, touch: true, dpr: 3 },
  { name: 'tablet-upright', viewport: { width: 768, height: 1024 }, touch: true, dpr: 2 },
  { name: 'laptop', viewport: { width: 1366, height: 768 }, touch: false, dpr: 1 },
];

function open(size) {
  return openGame(env, {
    viewport: size.viewport, hasTouch: size.touch, isMobile: size.touch, deviceScaleFactor: size.dpr,
  });
}

// The question, as the player sees it, and the stop button.
function stopScreen(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const shown = (el) => !!el && !el.closest('[hidden]') && el.getClientRects().length > 0;
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.x, y: r.y, w: r.width, h: r.height };
    };
    return {
      button: shown($('stop-button')) ? { text: $('stop-button').textContent, box: box($('stop-button')) } : null,
      ask: shown($('stop-veil'))
        ? {
            title: $('stop-title').textContent,
            buttons: [...document.querySelectorAll('#stop-dialog button')].map((b) => ({ text: b.textContent, box: box(b) })),
          }
        : null,
      focus: document.activeElement ? document.activeElement.id : null,
      url: location.href,
    };
  });
}

function logFile(page) {
  return page.evaluate((name) => {
    try {
      return new TextDecoder().decode(window.Module.FS.readFile(`/session_logs/${name}`));
    } catch (e) {
      return '';
    }
  }, FILE_NAME);
}

// The rows of the log (header left out) as objects.
async function logRows(page) {
  const lines = (await logFile(page)).split(/\r?\n/).filter((l) => l !== '');
  const head = lines.shift().split(',');
  return lines.map((l) => Object.fromEntries(l.split(',').map((v, i) => [head[i], v])));
}

// The question takes no press in the moment after it shows, nor the screen below
// in the moment after it closes: a player reads it first.
const readFirst = (page) => page.waitForTimeout(READ_FIRST_MS);

async function press(page, locator, touch) {
  if (touch) await locator.tap();
  else await locator.click();
}

// The first question answered (a tap on the page's first ending, or Space on the
// canvas), after the moment in which a new question takes no press.
async function answerFirst(page, touch) {
  await page.waitForTimeout(700);
  const compact = await page.evaluate(() => document.documentElement.classList.contains('compact'));
  if (compact) await press(page, page.locator('#play-endings .ending').first(), touch);
  else await page.keyboard.press('Space');
  await waitForScreen(page, 'question 2', onQuestion(2));
}

describe('stopping a game', () => {
  for (const size of SIZES) {
    test(`${size.name}: "그만하기" asks, "계속하기" goes on, "그만하기" writes the row as stopped`, HANG_GUARD, async () => {
      const game = await open(size);
      const { page } = game;
      try {
        await waitForScreen(page, 'the menu', onMenu);
        let s = await stopScreen(page);
        assert.equal(s.button, null, 'no stop button on the menu');
        await press(page, page.locator('#start-button'), size.touch);
        await waitForScreen(page, 'question 1', onQuestion(1));
        s = await stopScreen(page);
        assert.equal(s.button.text, '그만하기');
        assert.ok(s.button.box.h >= 56 && s.button.box.w >= 88, `the button is ${JSON.stringify(s.button.box)}`);

        await press(page, page.locator('#stop-button'), size.touch);
        s = await stopScreen(page);
        assert.equal(s.ask.title, '그만할까요?');
        assert.deepEqual(s.ask.buttons.map((b) => b.text), ['그만하기', '계속하기']);
        s.ask.buttons.forEach((b) => assert.ok(b.box.h >= 56, `"${b.text}" is ${b.box.h} px high`));
        assert.equal(s.focus, 'stop-no', 'the safe answer has the focus');
        if (size.name === 'phone') await screenshot(page, 'page-stop-question');
        assert.deepEqual(await accessibilityViolations(page), []);
        await readFirst(page);
        await press(page, page.locator('#stop-no'), size.touch);
        s = await stopScreen(page);
        assert.equal(s.ask, null);
        await answerFirst(page, size.touch);

        await press(page, page.locator('#stop-button'), size.touch);
        await readFirst(page);
        await press(page, page.locator('#stop-yes'), size.touch);
        const menu = await waitForScreen(page, 'the menu after stopping', onMenu);
        assert.deepEqual(menu.taken, ['start', ...(size.name === 'laptop' ? [] : ['answer 1']), 'stop']);
        const rows = await logRows(page);
        assert.equal(rows.length, 1);
        assert.equal(rows[0].status, 'stopped');
        assert.equal(Number(rows[0].correct_actions) + Number(rows[0].wrong_actions), 1);
        assert.equal((await stopScreen(page)).button, null);
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
  }

  test('the question keeps the keys: Tab stays on its buttons, Escape keeps playing, Return stops', HANG_GUARD, async () => {
    const game = await open(SIZES[2]);
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', onMenu);
      await page.keyboard.press('Space');
      const question = await waitForScreen(page, 'question 1', onQuestion(1));
      await page.waitForTimeout(700);
      await page.click('#stop-button');
      await readFirst(page);
      const focusAfter = async (key) => {
        await page.keyboard.press(key);
        return (await stopScreen(page)).focus;
      };
      assert.equal(await focusAfter('Tab'), 'stop-yes');
      assert.equal(await focusAfter('Tab'), 'stop-no');
      assert.equal(await focusAfter('Shift+Tab'), 'stop-yes');
      // Arrows reach neither the game nor the page behind the question.
      await page.keyboard.press('ArrowDown');
      assert.equal((await stopScreen(page)).focus, 'stop-yes');
      await page.keyboard.press('Escape');
      let s = await waitForScreen(page, 'question 1 still', onQuestion(1));
      assert.equal((await stopScreen(page)).ask, null, 'Escape in the question means "keep playing"');
      assert.deepEqual(s.blocks.map((b) => b.text), question.blocks.map((b) => b.text));
      // Escape on the game itself still leaves at once.
      await page.click('#stop-button');
      await page.keyboard.press('Tab');
      assert.equal((await stopScreen(page)).focus, 'stop-yes');
      await readFirst(page);
      await page.keyboard.press('Enter');
      s = await waitForScreen(page, 'the menu', onMenu);
      assert.deepEqual(s.taken, ['start', 'stop']);
      await page.keyboard.press('Space');
      await waitForScreen(page, 'a new game', onQuestion(1));
      await page.keyboard.press('Escape');
      s = await waitForScreen(page, 'the menu after Escape', onMenu);
      assert.equal((await stopScreen(page)).ask, null);
      assert.deepEqual((await logRows(page)).map((r) => r.status), ['stopped', 'stopped']);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('Back during a game asks; outside a game it leaves the page as before', HANG_GUARD, async () => {
    const game = await open(SIZES[0]);
    const { page } = game;
    try {
      // A page visited before the game, for Back to go to.
      const research = new URL('research.html', env.baseUrl).href;
      await page.goto(research);
      await page.goto(env.baseUrl);
      await waitForScreen(page, 'the menu', onMenu);
      await page.locator('#start-button').tap();
      await waitForScreen(page, 'question 1', onQuestion(1));
      const back = () => page.evaluate(() => history.back());

      await back();
      let s = await waitForScreen(page, 'the question after Back', onQuestion(1));
      await page.waitForFunction(() => !document.getElementById('stop-veil').hidden);
      s = await stopScreen(page);
      assert.equal(s.ask.title, '그만할까요?');
      assert.equal(s.url, env.baseUrl, 'still on the game');
      // A second Back means "keep playing"; a third asks again.
      await back();
      await page.waitForFunction(() => document.getElementById('stop-veil').hidden);
      await back();
      await page.waitForFunction(() => !document.getElementById('stop-veil').hidden);
      await readFirst(page);
      await page.locator('#stop-yes').tap();
      await waitForScreen(page, 'the menu', onMenu);
      assert.deepEqual((await logRows(page)).map((r) => r.status), ['stopped']);

      // Outside a game Back leaves as it always did: to the page before.
      await page.waitForTimeout(300);
      await back();
      await page.waitForURL(research);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });
});
