// SPDX-License-Identifier: Apache-2.0
// The browser build played in headless Chromium: the page's menu, top bar, answer
// message, dialogs and question texts over the game's canvas, with the mouse, a
// touch screen and the keyboard, on canvases scaled to viewports of other sizes.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openGame, readScreen, waitForScreen, screenshot, accessibilityViolations,
  proverbEndings, answerFor, toClient, QUESTIONS, onMenu,
} from './harness.mjs';

const RIGHT = '맞았습니다.';
const WRONG = '앞부분을 다시 읽어 보세요.';
const PICK = '이어질 뒷말을 골라 주세요.';
// Only a guard against a hung browser: a whole level takes some six seconds of messages.
const HANG_GUARD = { timeout: 90000 };

const endings = proverbEndings();
let env;

before(async () => {
  env = await startBrowser();
});

after(async () => {
  if (env) await env.close();
});

async function assertAccessible(page, screenName) {
  const violations = await accessibilityViolations(page);
  assert.deepEqual(violations, [], `accessibility violations on the ${screenName} screen`);
}

const onQuestion = (level, question, score) => (s) =>
  !s.menu && !s.dialog && !s.toast && s.hud &&
  s.hud.left.join('|') === `단계 ${level}|문항 ${question} / ${QUESTIONS}` &&
  s.hud.right.join('|') === `점수 ${score}` && s.blocks.length === 5;

// The option blocks (after the prompt) with the index of the right one.
function options(screen) {
  const answer = answerFor(screen.blocks[0].text, endings);
  const list = screen.blocks.slice(1);
  const right = list.findIndex((b) => b.text === answer);
  assert.ok(right >= 0, `the answer "${answer}" is not among ${JSON.stringify(list.map((b) => b.text))}`);
  return { list, right, wrong: (right + 1) % list.length };
}

const centre = (box) => ({ x: box.x + box.w / 2, y: box.y + box.h / 2 });

async function startWithButton(page) {
  await waitForScreen(page, 'the menu', onMenu);
  await page.click('#start-button');
  return waitForScreen(page, 'question 1 of level 1', onQuestion(1, 1, 0));
}

// Answers the current question, rightly or wrongly, with `press(index, block)`
// and waits for the message; gives back the level score that follows.
async function answer(page, score, chooseRight, press) {
  const opts = options(await readScreen(page));
  const index = chooseRight ? opts.right : opts.wrong;
  await press(index, opts.list[index]);
  const message = chooseRight ? RIGHT : WRONG;
  const shown = await waitForScreen(page, `the message "${message}"`, (s) => s.toast && s.hud);
  assert.deepEqual(shown.toast, { text: message, tone: chooseRight ? 'success' : 'error' });
  const newScore = score + (chooseRight ? 1 : 0);
  assert.equal(shown.hud.right[0], `점수 ${newScore}`, 'the top bar counts the answer during the message');
  return newScore;
}

describe('the page around the game', () => {
  test('loads into the menu without console errors and publishes the canvas metrics', HANG_GUARD, async () => {
    const game = await openGame(env, { viewport: { width: 1200, height: 860 } });
    try {
      const screen = await waitForScreen(game.page, 'the menu', onMenu);
      assert.equal(screen.focus, 'start-button', 'the start button has the focus');
      assert.ok(screen.blocking, 'the menu catches presses');
      assert.deepEqual(screen.blocks, []);
      const menuText = await game.page.locator('#menu').innerText();
      for (const text of ['보람솔', '속담의 앞부분을 보고 뒷말을 이어 보세요.', '시작하기', 'I: 게임 안내']) {
        assert.ok(menuText.includes(text), `the menu shows "${text}"`);
      }
      // 1200 × 860: the 1440 × 900 picture is scaled to 1200 × 750 and centred.
      assert.deepEqual(screen.canvas, { x: 0, y: 55, w: 1200, h: 750 });
      await game.page.mouse.move(300, 400);
      const metrics = await game.page.evaluate(() => window.__pellamCanvasMetrics);
      assert.deepEqual(metrics, {
        left: 0, top: 55, width: 1200, height: 750,
        clientX: 300, clientY: 400, viewportWidth: 1200, viewportHeight: 860,
      });
      await game.page.setViewportSize({ width: 800, height: 900 });
      await waitForScreen(game.page, 'the canvas refitted', (s) => s.canvas.w === 800 && s.canvas.h === 500);
      assert.equal(await game.page.evaluate(() => window.__pellamCanvasMetrics.top), 200);
      await game.page.setViewportSize({ width: 1200, height: 860 });
      assert.ok(game.printed.includes('log: 현재 플랫폼: emscripten'), 'the game prints its banner to the console');
      assert.deepEqual(game.printed.filter((line) => line.startsWith('warning')), []);
      await screenshot(game.page, '1-menu');
      await assertAccessible(game.page, 'menu');
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('a level played with the mouse on a scaled canvas, then the next level', HANG_GUARD, async () => {
    // 1000 × 700: the canvas shows at 1000 × 625, so the page's scale matters.
    const game = await openGame(env, { viewport: { width: 1000, height: 700 } });
    const { page } = game;
    try {
      let screen = await startWithButton(page);
      assert.equal(screen.hud.center, PICK);
      assert.equal(screen.blocking, false, 'presses reach the canvas while playing');
      assert.equal(screen.focus, 'canvas', 'the canvas has the focus after the start');
      assert.deepEqual(screen.taken, ['start']);
      // Every text block lies on the game's rectangle, scaled with the canvas.
      const rects = [[188, 158, 1064, 224], [160, 436, 1120, 88], [160, 548, 1120, 88],
                     [160, 660, 1120, 88], [160, 772, 1120, 88]];
      rects.forEach(([x, y, w, h], i) => {
        const topLeft = toClient(screen.canvas, x, y);
        const bottomRight = toClient(screen.canvas, x + w, y + h);
        const box = screen.blocks[i].box;
        for (const [got, want] of [[box.x, topLeft.x], [box.y, topLeft.y],
                                   [box.x + box.w, bottomRight.x], [box.y + box.h, bottomRight.y]]) {
          assert.ok(Math.abs(got - want) < 0.6, `block ${i} at ${JSON.stringify(box)}, not on ${[x, y, w, h]}`);
        }
      });
      await screenshot(page, '2-playing');
      await assertAccessible(page, 'playing');

      const click = (_, block) => page.mouse.click(centre(block.box).x, centre(block.box).y);
      let score = 0;
      for (let question = 1; question <= QUESTIONS; question++) {
        const chooseRight = question !== 1;
        score = await answer(page, score, chooseRight, click);
        if (question === 1) {
          await screenshot(page, '3-feedback-wrong');
          await assertAccessible(page, 'feedback');
        }
        if (question === 2) await screenshot(page, '3-feedback-right');
        if (question < QUESTIONS) await waitForScreen(page, `question ${question + 1}`, onQuestion(1, question + 1, score));
      }

      screen = await waitForScreen(page, 'the level summary', (s) => s.dialog);
      assert.deepEqual(screen.dialog, {
        kicker: 'ROUND CLEAR',
        title: '단계를 마쳤습니다',
        body: '다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.',
        lines: ['이번 단계 점수 4 / 5'],
        primary: '다음 단계',
        secondary: '메인으로',
        guide: null,
      });
      assert.equal(screen.focus, 'dialog-primary');
      assert.ok(screen.blocking && !screen.hud && !screen.toast && screen.blocks.length === 0);
      await screenshot(page, '4-level-complete');
      await assertAccessible(page, 'level complete');

      // Space on the focused "다음 단계".
      await page.keyboard.press('Space');
      screen = await waitForScreen(page, 'level 2', onQuestion(2, 1, 0));
      assert.deepEqual(screen.taken, ['start', 'next']);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('keys: arrows and Space answer, Escape leaves, I opens the guide', HANG_GUARD, async () => {
    const game = await openGame(env, { viewport: { width: 1440, height: 900 } });
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', onMenu);
      // Return held down on the start button: one start, and its repeats do not
      // answer the first question once the canvas has the focus.
      await page.keyboard.down('Enter');
      await waitForScreen(page, 'question 1', onQuestion(1, 1, 0));
      for (let i = 0; i < 3; i++) await page.keyboard.down('Enter');
      await page.keyboard.up('Enter');
      await page.waitForTimeout(300);
      let screen = await readScreen(page);
      assert.ok(onQuestion(1, 1, 0)(screen), `still on question 1: ${JSON.stringify(screen.toast)}`);
      assert.deepEqual(screen.taken, ['start']);

      // The ring starts on the first option; Down moves it one option down.
      const byKeys = async (index) => {
        for (let i = 0; i < index; i++) await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Space');
      };
      const score = await answer(page, 0, true, byKeys);
      await waitForScreen(page, 'question 2', onQuestion(1, 2, score));
      await answer(page, score, false, byKeys);
      await waitForScreen(page, 'question 3', onQuestion(1, 3, score));

      await page.keyboard.press('Escape');
      screen = await waitForScreen(page, 'the menu after Escape', onMenu);
      assert.equal(screen.focus, 'start-button');

      const onGuide = (s) => s.dialog && s.dialog.kicker === 'GUIDE';
      const actionsBefore = screen.taken.length;
      await page.keyboard.press('i');
      screen = await waitForScreen(page, 'the guide', onGuide);
      assert.equal(screen.dialog.title, '게임 안내');
      assert.equal(screen.dialog.body, '메인으로 돌아가기 버튼이나 Esc 키로 빠져나올 수 있습니다.');
      assert.deepEqual(screen.dialog.lines, []);
      // The button the sentence above speaks of.
      assert.equal(screen.dialog.primary, '메인으로 돌아가기');
      assert.equal(screen.dialog.secondary, null);
      for (const line of ['보람솔 안내', '연구 힌트', '조작 방법', '방향키로 옮기고 스페이스로 고를 수도 있습니다.',
                          '자세한 참고 연구는 함께 들어 있는 RESEARCH_BASIS.md 에 적어 두었습니다.']) {
        assert.ok(screen.dialog.guide.includes(line), `the guide shows "${line}"`);
      }
      assert.equal(screen.focus, 'dialog-primary');
      const hiddenPart = await page.$eval('#guide', (el) => el.scrollHeight - el.clientHeight);
      assert.ok(hiddenPart <= 1, `the guide text needs scrolling (${hiddenPart} pixels hidden)`);
      await screenshot(page, '5-guide');
      await assertAccessible(page, 'guide');

      // Return on the focused button: the page's "menu".
      await page.keyboard.press('Enter');
      screen = await waitForScreen(page, 'the menu after the guide button', onMenu);
      assert.deepEqual(screen.taken.slice(actionsBefore), ['menu']);

      // Escape in the guide: the game's own way back, no action word.
      await page.keyboard.press('i');
      await waitForScreen(page, 'the guide again', onGuide);
      await page.keyboard.press('Escape');
      screen = await waitForScreen(page, 'the menu after Escape in the guide', onMenu);
      assert.deepEqual(screen.taken.slice(actionsBefore), ['menu']);

      // A click on the guide's button.
      await page.keyboard.press('i');
      await waitForScreen(page, 'the guide once more', onGuide);
      await page.click('#dialog-primary');
      await waitForScreen(page, 'the menu after a click in the guide', onMenu);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('on the level summary Tab stays in the dialog and Return on "메인으로" goes to the menu', HANG_GUARD, async () => {
    const game = await openGame(env, { viewport: { width: 1280, height: 800 } });
    const { page } = game;
    try {
      await startWithButton(page);
      let score = 0;
      for (let question = 1; question <= QUESTIONS; question++) {
        // Space answers the ringed (first) option, right or wrong.
        const screen = await readScreen(page);
        const right = options(screen).right === 0;
        await page.keyboard.press('Space');
        const shown = await waitForScreen(page, `message ${question}`, (s) => s.toast);
        assert.equal(shown.toast.text, right ? RIGHT : WRONG);
        score += right ? 1 : 0;
        if (question < QUESTIONS) await waitForScreen(page, `question ${question + 1}`, onQuestion(1, question + 1, score));
      }
      let screen = await waitForScreen(page, 'the level summary', (s) => s.dialog);
      assert.deepEqual(screen.dialog.lines, [`이번 단계 점수 ${score} / ${QUESTIONS}`]);
      assert.equal(screen.focus, 'dialog-primary');
      const focusAfter = async (key) => {
        await page.keyboard.press(key);
        return (await readScreen(page)).focus;
      };
      assert.equal(await focusAfter('Tab'), 'dialog-secondary');
      assert.equal(await focusAfter('Tab'), 'dialog-primary');
      assert.equal(await focusAfter('Shift+Tab'), 'dialog-secondary');
      await page.keyboard.press('Enter');
      screen = await waitForScreen(page, 'the menu', onMenu);
      assert.deepEqual(screen.taken, ['start', 'menu']);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('a tap on a letterboxed canvas answers the option under the finger', HANG_GUARD, async () => {
    // 800 × 900: the canvas shows at 800 × 500, 200 pixels from the top.
    const game = await openGame(env, { viewport: { width: 800, height: 900 }, hasTouch: true });
    const { page } = game;
    try {
      const menu = await waitForScreen(page, 'the menu', onMenu);
      assert.deepEqual(menu.canvas, { x: 0, y: 200, w: 800, h: 500 });
      const start = await page.locator('#start-button').boundingBox();
      await page.touchscreen.tap(start.x + start.width / 2, start.y + start.height / 2);
      await waitForScreen(page, 'question 1', onQuestion(1, 1, 0));
      const tap = async (_, block) => {
        const at = centre(block.box);
        await page.touchscreen.tap(at.x, at.y);
      };
      const score = await answer(page, 0, true, tap);
      await waitForScreen(page, 'question 2', onQuestion(1, 2, score));
      await answer(page, score, false, tap);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });
});
