// SPDX-License-Identifier: Apache-2.0
// A double tap (or a double click) does one thing, on every button of the page and
// the game, on a phone, an upright tablet and a laptop: the second press, 150 to
// 350 ms after the first, lands on whatever the first one brought up and does
// nothing there. Seen from the player's side: the words the game took, the
// screen she is on, no download, no share, "천천히 배우기" as it was, and the
// practice log's rows.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openGame, waitForScreen, readScreen, pollUntil, onMenu, onQuestion, READ_FIRST_MS, screenshot,
} from './harness.mjs';
import { FILE_NAME, HEADER } from './log_helpers.mjs';

const HANG_GUARD = { timeout: 240000 };
const SIZES = [
  { name: 'phone', viewport: { width: 390, height: 844 }, touch: true, dpr: 3 },
  { name: 'tablet', viewport: { width: 768, height: 1024 }, touch: true, dpr: 2 },
  { name: 'laptop', viewport: { width: 1366, height: 768 }, touch: false, dpr: 1 },
];
const GAPS = [150, 250, 350];

// A log long enough for "지난 게임 더 보기" (50 games a page).
const two = (n) => String(n).padStart(2, '0');
let LONG_LOG = HEADER + '\r\n';
for (let i = 0; i < 120; i++) {
  const day = `2024-0${1 + Math.floor(i / 28)}-${two(1 + (i % 28))}`;
  LONG_LOG += `kelvory_28_boramsol,stopped,${day}T10:00:00,${day}T10:05:00,300,ko,0,4,1,0,0,4\r\n`;
}

// A share sheet that stays open a second, as a real one does while she picks,
// and refuses a second share() meanwhile as browsers do.
function shareSheet() {
  window.__shares = 0;
  let open = false;
  Object.defineProperty(navigator, 'canShare', { configurable: true, value: () => true });
  Object.defineProperty(navigator, 'share', {
    configurable: true,
    value: () => {
      if (open) return Promise.reject(new DOMException('already open', 'InvalidStateError'));
      open = true;
      window.__shares += 1;
      return new Promise((resolve) => setTimeout(() => { open = false; resolve(); }, 1000));
    },
  });
}

let env;
before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Two presses at the middle of `selector`, `gap` ms apart from the first's start.
async function pressTwice(page, selector, gap, touch) {
  const box = await page.locator(selector).boundingBox();
  assert.ok(box, `${selector} is on screen`);
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  const press = () => (touch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y));
  const started = Date.now();
  await press();
  await sleep(Math.max(0, started + gap - Date.now()));
  await press();
  const took = Date.now() - started;
  // Well past anything the second press could have set going.
  await sleep(700);
  return took;
}

// What a press could have changed beyond the screen.
function sideEffects(page) {
  return page.evaluate(() => ({
    url: location.href,
    gentle: document.getElementById('gentle-button').getAttribute('aria-pressed'),
    logOpen: !document.getElementById('log-view').hidden,
    stopAsk: !document.getElementById('stop-veil').hidden,
    shares: window.__shares || 0,
    games: document.querySelectorAll('#log-chart .games li').length,
  }));
}

describe('a double tap does one thing', () => {
  for (const [i, size] of SIZES.entries()) {
    test(`${size.name}: every button, pressed twice`, HANG_GUARD, async () => {
      const game = await openGame(env, {
        viewport: size.viewport, hasTouch: size.touch, isMobile: size.touch, deviceScaleFactor: size.dpr,
        initScript: shareSheet,
      });
      const { page } = game;
      let downloads = 0;
      page.on('download', () => { downloads += 1; });
      // Each button in turn gets the next gap, so that every size meets all three.
      let turn = i;
      const gap = () => GAPS[turn++ % GAPS.length];
      const twice = async (selector, what) => {
        const took = await pressTwice(page, selector, gap(), size.touch);
        console.log(`# ${size.name}: ${what}, ${took} ms between the presses`);
      };
      const taken = async () => (await readScreen(page)).taken;
      try {
        await waitForScreen(page, 'the menu', onMenu, 60000);
        await page.evaluate(([name, t]) => window.Module.FS.writeFile(`/session_logs/${name}`, t), [FILE_NAME, LONG_LOG]);
        const before = await sideEffects(page);

        // The guide and its "메인으로 돌아가기", back onto the menu.
        await twice('#guide-button', '게임 안내');
        let s = await readScreen(page);
        assert.ok(s.dialog && s.dialog.guide, 'the guide shows');
        assert.deepEqual(s.taken, ['guide']);
        await sleep(READ_FIRST_MS);
        await twice('#dialog-primary', '메인으로 돌아가기');
        s = await readScreen(page);
        assert.ok(onMenu(s), `back on the menu: ${JSON.stringify(s)}`);
        assert.equal(s.taken.length, 2, `one word for the second press: ${s.taken}`);
        assert.deepEqual(await sideEffects(page), before);

        // The record view: its list in pages, and "보내기" with the share sheet.
        await sleep(READ_FIRST_MS);
        await twice('#log-open', '연습 기록 보기');
        await pollUntil(() => page.evaluate(() => !!document.querySelector('#log-chart button[data-more]')),
          (ready) => ready, 'the record view with "지난 게임 더 보기"', 20000);
        await sleep(READ_FIRST_MS);
        await page.locator('#log-chart button[data-more]').scrollIntoViewIfNeeded();
        await sleep(READ_FIRST_MS);
        await twice('#log-chart button[data-more]', '지난 게임 더 보기');
        assert.equal((await sideEffects(page)).games, 100, 'one more page of games');
        await sleep(READ_FIRST_MS);
        await page.locator('#log-share').scrollIntoViewIfNeeded();
        await sleep(READ_FIRST_MS);
        await twice('#log-share', '보내기');
        await page.waitForFunction(() => document.getElementById('log-share-note').textContent !== '');
        assert.equal(await page.textContent('#log-share-note'), '보고서를 보냈습니다.');
        assert.equal((await sideEffects(page)).shares, 1, 'one share sheet');
        assert.equal(downloads, 0, 'nothing downloaded beside the share');
        await page.locator('#log-back').scrollIntoViewIfNeeded();
        await sleep(READ_FIRST_MS);
        await twice('#log-back', '메인으로 돌아가기 (연습 기록)');
        assert.ok(onMenu(await readScreen(page)), 'back on the menu');
        assert.deepEqual({ ...(await sideEffects(page)), games: 0 }, { ...before, shares: 1 });

        // A game: "시작하기", then the stop question's two answers.
        await sleep(READ_FIRST_MS);
        await twice('#start-button', '시작하기');
        assert.deepEqual((await taken()).slice(2), ['start']);
        await waitForScreen(page, 'question 1', onQuestion(1));
        await twice('#stop-button', '그만하기');
        await sleep(READ_FIRST_MS);
        await twice('#stop-no', '계속하기');
        s = await readScreen(page);
        assert.ok(onQuestion(1)(s) && !(await sideEffects(page)).stopAsk, `still asked question 1: ${JSON.stringify(s)}`);
        assert.deepEqual(s.taken.slice(2), ['start'], 'the question behind was not answered');
        await sleep(READ_FIRST_MS);
        await twice('#stop-button', '그만하기');
        await sleep(READ_FIRST_MS);
        await twice('#stop-yes', '그만하기 (물음)');
        s = await readScreen(page);
        assert.ok(onMenu(s), `on the menu: ${JSON.stringify(s)}`);
        assert.deepEqual(s.taken.slice(2), ['start', 'stop']);
        assert.deepEqual({ ...(await sideEffects(page)), games: 0 }, { ...before, shares: 1 });
        assert.equal(downloads, 0);
        if (size.name === 'phone') await screenshot(page, 'double-tap-menu-after-stop');
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
  }

  test('phone: the keep-note\'s "알겠습니다" and the level summary\'s "메인으로"', HANG_GUARD, async () => {
    const size = SIZES[0];
    const iphone = () => {
      Object.defineProperty(Navigator.prototype, 'userAgent', { configurable: true,
        get: () => 'Mozilla/5.0 (iPhone; CPU iPhone OS 18_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Mobile/15E148 Safari/604.1' });
    };
    const game = await openGame(env, {
      viewport: size.viewport, hasTouch: true, isMobile: true, deviceScaleFactor: size.dpr, initScript: iphone,
    });
    const { page } = game;
    let downloads = 0;
    page.on('download', () => { downloads += 1; });
    try {
      await waitForScreen(page, 'the menu', onMenu, 60000);
      await page.waitForFunction(() => !document.getElementById('keep-note').hidden);
      const before = await sideEffects(page);
      await page.locator('#keep-note-close').scrollIntoViewIfNeeded();
      await sleep(READ_FIRST_MS);
      await pressTwice(page, '#keep-note-close', 250, true);
      assert.equal(await page.evaluate(() => document.getElementById('keep-note').hidden), true);
      let s = await readScreen(page);
      assert.ok(onMenu(s), JSON.stringify(s));
      assert.deepEqual(s.taken, [], 'the second tap started nothing');
      assert.deepEqual(await sideEffects(page), before);

      // A level to its summary, then "메인으로" twice.
      await sleep(READ_FIRST_MS);
      await page.locator('#start-button').tap();
      for (let n = 1; n <= 5; n++) {
        await waitForScreen(page, `question ${n}`, onQuestion(n));
        await page.locator('#play-endings .ending').first().tap();
        await waitForScreen(page, `the message of question ${n}`, (x) => x.toast, 10000, { readFirst: false });
      }
      await waitForScreen(page, 'the level summary', (x) => x.dialog && x.dialog.secondary === '메인으로');
      await pressTwice(page, '#dialog-secondary', 200, true);
      s = await readScreen(page);
      assert.ok(onMenu(s), JSON.stringify(s));
      assert.equal(s.taken.filter((w) => !w.startsWith('answer')).join(' '), 'start menu');
      assert.deepEqual({ ...(await sideEffects(page)), games: 0 }, { ...before, games: 0 });
      assert.equal(downloads, 0);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('laptop: a double click on "천천히 배우기"\'s "다음" never reaches the "그만하기" that comes back under it', HANG_GUARD, async () => {
    const game = await openGame(env, { viewport: { width: 1366, height: 768 } });
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', onMenu, 60000);
      await page.click('#gentle-button');
      assert.equal(await page.getAttribute('#gentle-button', 'aria-pressed'), 'true');
      await sleep(READ_FIRST_MS);
      await page.click('#start-button');
      for (const [n, gap] of [[1, 150], [2, 250], [3, 350]]) {
        await waitForScreen(page, `question ${n}`, onQuestion(n));
        await page.keyboard.press('Space');
        await page.waitForFunction(() => !document.getElementById('answer').hidden);
        await sleep(READ_FIRST_MS);
        const took = await pressTwice(page, '#answer-next', gap, false);
        assert.equal((await sideEffects(page)).stopAsk, false, `the second click (${took} ms) opened "그만할까요?"`);
      }
      const s = await readScreen(page);
      assert.deepEqual(s.taken.filter((w) => w === 'stop'), []);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('the answer\'s message over the top bar is not a way to "그만하기"', HANG_GUARD, async () => {
    let covered = 0;
    for (const size of SIZES) {
      const game = await openGame(env, {
        viewport: size.viewport, hasTouch: size.touch, isMobile: size.touch, deviceScaleFactor: size.dpr,
      });
      const { page } = game;
      try {
        await waitForScreen(page, 'the menu', onMenu, 60000);
        await page.click('#start-button');
        await waitForScreen(page, 'question 1', onQuestion(1));
        await page.keyboard.press('Space');
        await waitForScreen(page, 'the message', (s) => s.toast, 10000, { readFirst: false });
        const spot = await page.evaluate(() => {
          const a = document.getElementById('toast').getBoundingClientRect();
          const b = document.getElementById('stop-button').getBoundingClientRect();
          const left = Math.max(a.left, b.left);
          const right = Math.min(a.right, b.right);
          const top = Math.max(a.top, b.top);
          const bottom = Math.min(a.bottom, b.bottom);
          return right > left && bottom > top ? { x: (left + right) / 2, y: (top + bottom) / 2 } : null;
        });
        if (spot) {
          covered += 1;
          if (size.touch) await page.touchscreen.tap(spot.x, spot.y);
          else await page.mouse.click(spot.x, spot.y);
          await sleep(200);
          assert.equal((await sideEffects(page)).stopAsk, false, `${size.name}: the hidden button was pressed`);
        }
        console.log(`# ${size.name}: the message ${spot ? 'lies' : 'does not lie'} over 그만하기`);
        // Once the message has gone the button answers.
        await waitForScreen(page, 'question 2', onQuestion(2));
        await page.click('#stop-button');
        await page.waitForFunction(() => !document.getElementById('stop-veil').hidden);
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    }
    assert.ok(covered > 0, 'at some size the message lies over the top bar');
  });
});
