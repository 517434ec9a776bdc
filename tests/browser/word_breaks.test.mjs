// SPDX-License-Identifier: Apache-2.0
// Korean words stay whole: on every screen of the page (the menu, the guide, a
// question and its message, the stop question, the level summary, the game's end
// and the practice log's view), at page zoom on phones, with a larger default font
// and on a 320 px screen, no line of any text ends inside a word ("시작하 / 기",
// "다음 단 / 계"). Each word of each text node is measured with a Range: a word
// whose boxes lie on two lines is broken.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openGame, waitForScreen, useDefaultFont, onMenu, onQuestion, pollUntil, screenshot, QUESTIONS, READ_FIRST_MS,
} from './harness.mjs';
import { FILE_NAME, HEADER } from './log_helpers.mjs';
import { brokenWords } from './word_check.mjs';
import { watchForGameEnd, showGameEnd } from './game_end.mjs';

const HANG_GUARD = { timeout: 150000 };
let env;

before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

// Page zoom shrinks the CSS viewport and raises the pixel ratio (as Chrome does it).
const SIZES = [
  { name: '390x844 at 150 %', viewport: { width: 260, height: 563 }, dpr: 4.5 },
  { name: '390x844 at 200 %', viewport: { width: 195, height: 422 }, dpr: 6 },
  { name: '360x780 at 200 %', viewport: { width: 180, height: 390 }, dpr: 6 },
  { name: '390x844 with a 24 px default font', viewport: { width: 390, height: 844 }, dpr: 3, font: 24 },
  { name: '320x568', viewport: { width: 320, height: 568 }, dpr: 2 },
  { name: '1366x768 at 200 %', viewport: { width: 683, height: 384 }, dpr: 2, mouse: true },
];

// A page on the game at one of the sizes above, with the player's default font.
async function openAtSize(size) {
  const touch = !size.mouse;
  const game = await openGame(env, {
    viewport: size.viewport, hasTouch: touch, isMobile: touch, deviceScaleFactor: size.dpr,
  });
  if (size.font) {
    await useDefaultFont(game.page, size.font);
    await game.page.waitForFunction(() => window.__pellamGameUi);
  }
  game.press = (selector) => (touch ? game.page.locator(selector).tap() : game.page.locator(selector).click());
  return game;
}


const LONG_LOG = HEADER + '\r\n' +
  'kelvory_28_boramsol,completed,2026-11-30T09:00:00,2026-12-22T20:55:00,1972500,ko,20,870,130,0,0,870\r\n' +
  'kelvory_28_boramsol,stopped,2026-12-02T10:01:00,2026-12-02T10:03:30,150,ko,1,5,0,0,0,5\r\n';

describe('words stay whole', () => {
  for (const size of SIZES) {
    test(`${size.name}: every screen`, HANG_GUARD, async () => {
      const game = await openAtSize(size);
      const { page, press } = game;
      const broken = {};
      const look = async (screen) => {
        const words = await brokenWords(page);
        if (words.length) {
          broken[screen] = words;
          await screenshot(page, `words-${size.viewport.width}x${size.viewport.height}-${screen}`);
        }
      };
      try {
        await waitForScreen(page, 'the menu', onMenu, 60000);
        await watchForGameEnd(page);
        await look('menu');
        await press('#guide-button');
        await waitForScreen(page, 'the guide', (s) => s.dialog && s.dialog.kicker === 'GUIDE');
        await look('guide');
        await press('#dialog-primary');
        await waitForScreen(page, 'the menu', onMenu);
        await press('#start-button');
        await waitForScreen(page, 'question 1', onQuestion(1));
        await look('question');
        await press('#stop-button');
        await pollUntil(() => page.evaluate(() => !document.getElementById('stop-veil').hidden), Boolean, 'the stop question');
        await look('stop-question');
        // As she would: the question read before its answer (a quicker press is held back).
        await page.waitForTimeout(READ_FIRST_MS);
        await press('#stop-no');
        for (let n = 1; n <= QUESTIONS; n++) {
          await waitForScreen(page, `question ${n}`, onQuestion(n));
          await press('#play-endings .ending >> nth=0');
          await waitForScreen(page, `message ${n}`, (s) => s.toast, 10000, { readFirst: false });
          if (n === 1) await look('message');
        }
        await waitForScreen(page, 'the level summary', (s) => s.dialog);
        await look('level-summary');
        await showGameEnd(page);
        await waitForScreen(page, 'the game\'s end', (s) => s.dialog && s.dialog.kicker === 'COMPLETE');
        await look('game-end');
        await press('#dialog-primary');
        await waitForScreen(page, 'the menu', onMenu);
        await page.evaluate(([name, t]) => window.Module.FS.writeFile(`/session_logs/${name}`, t), [FILE_NAME, LONG_LOG]);
        await press('#log-open');
        await pollUntil(() => page.evaluate(() => !!document.querySelector('#log-chart .cards')), Boolean, 'the log view');
        await look('log-view');
        assert.deepEqual(broken, {}, `words broken inside at ${size.name}`);
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
  }
});
