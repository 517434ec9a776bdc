// SPDX-License-Identifier: Apache-2.0
// The page at the sizes of real phones, tablets and laptops: a level played by taps
// (clicks on the laptop), the level summary, the guide opened by touch, the chosen
// ending marked through the answer's message, the phone turned mid-question, and
// what every screen measures, checked for legibility and looked at in screenshots.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openGame, waitForScreen, screenshot, accessibilityViolations, proverbEndings, answerFor, QUESTIONS,
  shownQuestion, tapOrClick,
} from './harness.mjs';

const RIGHT = '맞았습니다.';
const WRONG = '앞부분을 다시 읽어 보세요.';
const HANG_GUARD = { timeout: 120000 };

// `compact`: the page draws the question and the endings itself.
const SIZES = [
  { name: 'phone-upright-small', width: 360, height: 640, touch: true, mobile: true, dpr: 3, compact: true },
  { name: 'phone-upright', width: 390, height: 844, touch: true, mobile: true, dpr: 3, compact: true },
  { name: 'phone-sideways', width: 844, height: 390, touch: true, mobile: true, dpr: 3, compact: true },
  { name: 'tablet-upright', width: 768, height: 1024, touch: true, mobile: true, dpr: 2, compact: true },
  { name: 'tablet-sideways', width: 1024, height: 768, touch: true, mobile: true, dpr: 2, compact: false },
  { name: 'laptop', width: 1366, height: 768, touch: false, mobile: false, dpr: 1, compact: false },
];

const ACCENT = [233, 176, 82];
const endingsBank = proverbEndings();
let env;

before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

function open(size, initScript) {
  return openGame(env, {
    viewport: { width: size.width, height: size.height },
    hasTouch: size.touch,
    isMobile: size.mobile,
    deviceScaleFactor: size.dpr,
    initScript,
  });
}

async function assertAccessible(page, what) {
  assert.deepEqual(await accessibilityViolations(page), [], `accessibility violations: ${what}`);
}

// Rendered one-line heights of the top bar, the message and the dialog (0 when
// not shown) and whether anything lies outside the screen.
function measures(page) {
  return page.evaluate(() => {
    const lineHeight = (el) => {
      if (!el || el.hidden || !el.getClientRects().length) return 0;
      const range = document.createRange();
      range.selectNodeContents(el);
      return Math.max(0, ...[...range.getClientRects()].map((r) => r.height));
    };
    const root = document.documentElement;
    const outside = [];
    for (const el of document.querySelectorAll('#overlay button, #overlay a, #overlay p, #overlay h1, #overlay h2')) {
      if (el.closest('[hidden]') || !el.getClientRects().length || el.closest('#guide')) continue;
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue;
      if (r.top < -0.5 || r.left < -0.5 || r.bottom > innerHeight + 0.5 || r.right > innerWidth + 0.5) {
        outside.push(`${el.id || el.className || el.tagName} ${JSON.stringify([r.left, r.top, r.right, r.bottom])}`);
      }
    }
    const buttons = [...document.querySelectorAll('#dialog .dialog-buttons button')]
      .filter((b) => !b.hidden && b.getClientRects().length);
    return {
      hud: lineHeight(document.querySelector('#hud-left p')),
      hudCenter: lineHeight(document.getElementById('hud-center')),
      toast: lineHeight(document.getElementById('toast')),
      dialogTitle: lineHeight(document.getElementById('dialog-title')),
      dialogBody: lineHeight(document.getElementById('dialog-body')),
      dialogLine: lineHeight(document.querySelector('#dialog-lines li')),
      dialogButtons: buttons.map((b) => b.getBoundingClientRect().height),
      guideText: lineHeight(document.querySelector('#guide li')),
      scrolls: root.scrollHeight > root.clientHeight + 0.5 || root.scrollWidth > root.clientWidth + 0.5,
      outside,
    };
  });
}

// The game's ring on the canvas, read at the option's left edge (game pixels).
function ringOnCanvas(page, index) {
  return page.evaluate(([i, accent]) => {
    const ctx = document.getElementById('canvas').getContext('2d');
    const y = 436 + 112 * i + 44;
    const [r, g, b] = ctx.getImageData(160 - 4, y, 1, 1).data;
    return r === accent[0] && g === accent[1] && b === accent[2];
  }, [index, ACCENT]);
}

async function press(page, size, target) {
  const x = target.x + target.w / 2;
  const y = target.y + target.h / 2;
  if (size.touch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
}

const onQuestion = (level, number) => (s) =>
  !s.menu && !s.dialog && !s.toast && s.hud && s.hud.left.join('|') === `단계 ${level}|문항 ${number} / ${QUESTIONS}`;

function report(size, q, m, dialog, guide) {
  const targets = q.targets.map((t) => t.h);
  const gaps = q.targets.slice(1).map((t, i) => t.y - (q.targets[i].y + q.targets[i].h));
  const round = (v) => Math.round(v * 10) / 10;
  console.log(`# ${size.width}x${size.height} ${q.compact ? 'page layout' : 'canvas layout'}: ` +
    `question ${round(q.promptHeight)} px, endings ${round(Math.min(...q.endingHeights))} px, ` +
    `targets ${round(Math.min(...targets))} px high (${round(Math.min(...q.targets.map((t) => t.w)))} wide, ` +
    `gaps ${round(Math.min(...gaps))}), top bar ${round(m.hud)} px, centre line ${round(m.hudCenter)} px, ` +
    `message ${round(m.toast)} px, level dialog title ${round(dialog.dialogTitle)} / body ${round(dialog.dialogBody)} / ` +
    `score ${round(dialog.dialogLine)} px, its buttons ${dialog.dialogButtons.map(round).join(' and ')} px, ` +
    `guide text ${round(guide.guideText)} px`);
}

describe('the page at real screen sizes', () => {
  for (const size of SIZES) {
    test(`${size.name} ${size.width} x ${size.height}: menu, guide, a level by ${size.touch ? 'taps' : 'clicks'}`,
      HANG_GUARD, async () => {
        const game = await open(size);
        const { page } = game;
        try {
          // The menu: everything on the screen, large targets.
          let screen = await waitForScreen(page, 'the menu', (s) => s.menu && !s.loading);
          assert.equal(await page.evaluate(() => document.documentElement.classList.contains('compact')),
            size.compact, 'the layout for this size');
          let m = await measures(page);
          assert.ok(!m.scrolls, 'the menu needs no scrolling');
          assert.deepEqual(m.outside, [], 'everything of the menu lies on the screen');
          for (const id of ['start-button', 'guide-button', 'log-open', 'log-download', 'menu-doc']) {
            const box = await page.locator(`#${id}`).boundingBox();
            assert.ok(box.height >= 48, `#${id} is ${box.height} px high`);
          }
          await screenshot(page, `size-${size.name}-1-menu`);
          await assertAccessible(page, `${size.name} menu`);

          // The guide by touch (or a click), and back.
          await tapOrClick(page.locator('#guide-button'), size.touch);
          screen = await waitForScreen(page, 'the guide', (s) => s.dialog && s.dialog.kicker === 'GUIDE');
          assert.ok(screen.dialog.guide.includes('조작 방법'));
          const guide = await measures(page);
          assert.ok(!guide.scrolls, 'the page itself does not scroll under the guide');
          assert.deepEqual(guide.outside, []);
          await screenshot(page, `size-${size.name}-2-guide`);
          await assertAccessible(page, `${size.name} guide`);
          await tapOrClick(page.locator('#dialog-primary'), size.touch);
          screen = await waitForScreen(page, 'the menu after the guide', (s) => s.menu && !s.dialog);
          assert.deepEqual(screen.taken, ['guide', 'menu']);

          // A level by taps, each ending once at least; on the page's own layout the
          // ending pressed is marked through the message, while the canvas keeps its
          // ring where the keys left it (on the first ending).
          await tapOrClick(page.locator('#start-button'), size.touch);
          await waitForScreen(page, 'question 1', onQuestion(1, 1));
          await page.waitForTimeout(100);
          const first = await shownQuestion(page);
          assert.equal(first.compact, size.compact);
          await screenshot(page, `size-${size.name}-3-question`);
          await assertAccessible(page, `${size.name} question`);
          m = await measures(page);
          assert.ok(!m.scrolls, 'the question needs no scrolling');
          assert.deepEqual(m.outside, [], 'everything of the question lies on the screen');
          if (size.compact) {
            assert.ok(first.promptHeight >= 28, `the question is ${first.promptHeight} px high`);
            first.endingHeights.forEach((h, i) => assert.ok(h >= 24, `ending ${i + 1} is ${h} px high`));
            first.targets.forEach((t, i) => assert.ok(t.h >= 56, `ending ${i + 1}'s target is ${t.h} px high`));
            first.targets.slice(1).forEach((t, i) => assert.ok(t.y - (first.targets[i].y + first.targets[i].h) >= 6,
              'room between the endings'));
            const wide = size.width > size.height;
            first.targets.forEach((t) => assert.ok(t.w >= (wide ? 0.55 : 0.9) * size.width,
              `an ending's target ${t.w} px wide of ${size.width}`));
            assert.ok(m.hud >= 24, `the top bar's lines are ${m.hud} px high`);
          }

          let score = 0;
          let firstToast = null;
          for (let number = 1; number <= QUESTIONS; number++) {
            const q = await shownQuestion(page);
            const answer = answerFor(q.prompt, endingsBank);
            const index = (number - 1) % 4;
            const right = q.endings[index] === answer;
            await press(page, size, q.targets[index]);
            screen = await waitForScreen(page, `the message of question ${number}`, (s) => s.toast);
            assert.equal(screen.toast.text, right ? RIGHT : WRONG);
            score += right ? 1 : 0;
            assert.equal(screen.hud.right[0], `점수 ${score}`);
            const during = await shownQuestion(page);
            if (size.compact) {
              assert.deepEqual(during.chosen, [0, 1, 2, 3].map((i) => i === index), 'the ending pressed is marked');
            } else {
              for (let i = 0; i < 4; i++) {
                assert.equal(await ringOnCanvas(page, i), i === 0, `the ring on ending ${i + 1} of the canvas`);
              }
            }
            if (number === 1) {
              firstToast = await measures(page);
              assert.ok(!firstToast.scrolls);
              if (size.compact) assert.ok(firstToast.toast >= 24, `the message is ${firstToast.toast} px high`);
              await screenshot(page, `size-${size.name}-4-message`);
              await assertAccessible(page, `${size.name} message`);
            }
            if (number < QUESTIONS) await waitForScreen(page, `question ${number + 1}`, onQuestion(1, number + 1));
          }
          // On each new question the mark is gone and the ring is back on the first ending.

          screen = await waitForScreen(page, 'the level summary', (s) => s.dialog);
          assert.deepEqual(screen.dialog.lines, [`이번 단계 점수 ${score} / ${QUESTIONS}`]);
          const dialog = await measures(page);
          assert.ok(!dialog.scrolls, 'the level summary needs no scrolling');
          assert.deepEqual(dialog.outside, []);
          if (size.compact) {
            assert.ok(dialog.dialogTitle >= 24 && dialog.dialogBody >= 24 && dialog.dialogLine >= 24,
              `the dialog's texts: ${JSON.stringify(dialog)}`);
            dialog.dialogButtons.forEach((h) => assert.ok(h >= 56, `a dialog button is ${h} px high`));
          }
          await screenshot(page, `size-${size.name}-5-level-complete`);
          await assertAccessible(page, `${size.name} level summary`);
          report(size, first, { ...m, toast: firstToast.toast }, dialog, guide);

          await tapOrClick(page.locator('#dialog-primary'), size.touch);
          screen = await waitForScreen(page, 'level 2', onQuestion(2, 1));
          const next = await shownQuestion(page);
          if (size.compact) assert.deepEqual(next.chosen, [false, false, false, false]);
          else assert.ok(await ringOnCanvas(page, 0), 'the ring starts on the first ending');
          assert.deepEqual(screen.taken.slice(-1), ['next']);
          assert.deepEqual(game.problems, []);
        } finally {
          await game.close();
        }
      });
  }

  test('turning the phone redraws the question in the other layout and the game goes on', HANG_GUARD, async () => {
    const size = SIZES[1];
    const game = await open(size);
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', (s) => s.menu);
      await page.locator('#start-button').tap();
      await waitForScreen(page, 'question 1', onQuestion(1, 1));
      const upright = await shownQuestion(page);
      await page.setViewportSize({ width: 844, height: 390 });
      await page.waitForFunction(() => document.documentElement.classList.contains('compact-wide'));
      const sideways = await shownQuestion(page);
      assert.equal(sideways.prompt, upright.prompt);
      assert.deepEqual(sideways.endings, upright.endings);
      const m = await measures(page);
      assert.ok(!m.scrolls);
      assert.deepEqual(m.outside, []);
      await screenshot(page, 'turned-sideways');
      // Answer sideways, then turn back during the message.
      const right = sideways.endings.indexOf(answerFor(sideways.prompt, endingsBank));
      await page.touchscreen.tap(sideways.targets[right].x + 20, sideways.targets[right].y + 20);
      await waitForScreen(page, 'the message', (s) => s.toast && s.toast.text === RIGHT);
      await page.setViewportSize({ width: 390, height: 844 });
      await page.waitForFunction(() => !document.documentElement.classList.contains('compact-wide'));
      const back = await shownQuestion(page);
      assert.equal(back.prompt, upright.prompt);
      assert.ok(back.chosen[right], 'the ending chosen is still marked');
      let screen = await waitForScreen(page, 'question 2', onQuestion(1, 2));
      assert.equal(screen.hud.right[0], '점수 1');
      // A window large enough for the picture shows the canvas layout again.
      await page.setViewportSize({ width: 1366, height: 768 });
      await page.waitForFunction(() => !document.documentElement.classList.contains('compact'));
      const wide = await shownQuestion(page);
      assert.equal(wide.compact, false);
      assert.ok(wide.targets[0].h > 60);
      screen = await waitForScreen(page, 'still question 2', onQuestion(1, 2));
      assert.deepEqual(screen.taken, ['start', `answer ${right + 1}`]);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('on the page\'s endings the keys move and choose as on the canvas', HANG_GUARD, async () => {
    // A small window on a desktop: the page layout, used with the keyboard.
    const game = await openGame(env, { viewport: { width: 600, height: 700 } });
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', (s) => s.menu);
      await page.keyboard.press('Enter');
      await waitForScreen(page, 'question 1', onQuestion(1, 1));
      const focused = () => page.evaluate(() => {
        const all = [...document.querySelectorAll('#play-endings .ending')];
        return all.indexOf(document.activeElement);
      });
      await page.waitForFunction(() => document.activeElement && document.activeElement.classList.contains('ending'));
      assert.equal(await focused(), 0, 'the first ending has the focus');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      assert.equal(await focused(), 3);
      await page.keyboard.press('ArrowDown');
      assert.equal(await focused(), 3, 'the focus stops at the last ending');
      await page.keyboard.press('Space');
      let screen = await waitForScreen(page, 'the message', (s) => s.toast);
      assert.deepEqual(screen.taken, ['start', 'answer 4']);
      assert.deepEqual((await shownQuestion(page)).chosen, [false, false, false, true]);
      await page.keyboard.press('Space');  // during the message: nothing
      screen = await waitForScreen(page, 'question 2', onQuestion(1, 2));
      assert.equal(await focused(), 0, 'a new question starts on its first ending');
      assert.equal(screen.taken.length, 2);
      await page.keyboard.press('Escape');
      await waitForScreen(page, 'the menu after Escape', (s) => s.menu);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });
});
