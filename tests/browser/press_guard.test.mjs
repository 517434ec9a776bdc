// SPDX-License-Identifier: Apache-2.0
// Presses meant for the screen before, on a phone held upright (390 x 844, touch,
// the page's own layout): a double tap on the level dialog's "다음 단계" whose second
// tap comes 150, 250 or 350 ms after the first lands on the next level's first
// question and answers nothing; a tap 60 ms into a new question answers nothing;
// a tap after the guard answers; the session row counts only the answers given.
// On the canvas layout the ring stays on the first ending whatever ending is tapped.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openGame, waitForScreen, readScreen, shownQuestion, QUESTIONS, PRESS_GUARD_MS, screenshot,
} from './harness.mjs';

const HANG_GUARD = { timeout: 180000 };
const PHONE = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };

let env;
before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

const onQuestion = (level, number) => (s) =>
  !s.menu && !s.dialog && !s.toast && s.hud && s.hud.left.join('|') === `단계 ${level}|문항 ${number} / ${QUESTIONS}`;

const centre = (box) => ({ x: box.x + box.w / 2, y: box.y + box.h / 2 });

// Taps the first ending of each question of the level, each after the time a
// player takes to read it, to the level dialog.
async function playLevel(page, level) {
  for (let number = 1; number <= QUESTIONS; number++) {
    await waitForScreen(page, `level ${level} question ${number}`, onQuestion(level, number));
    const q = await shownQuestion(page);
    const at = centre(q.targets[0]);
    await page.touchscreen.tap(at.x, at.y);
    await waitForScreen(page, `the message of question ${number}`, (s) => s.toast);
  }
  return waitForScreen(page, `the dialog after level ${level}`, (s) => s.dialog && s.dialog.primary === '다음 단계');
}

// The practice log's rows as the game wrote them (header left out).
function logRows(page) {
  return page.evaluate(() => {
    const m = window.Module;
    const file = m.UTF8ToString(m._boramsol_practice_log_file());
    try {
      return m.FS.readFile(file, { encoding: 'utf8' }).split('\r\n').filter(Boolean).slice(1);
    } catch (e) {
      return [];
    }
  });
}

describe('presses meant for the screen before', () => {
  test('phone: a double tap on "다음 단계" and a tap just after a question answer nothing', HANG_GUARD, async () => {
    const game = await openGame(env, PHONE);
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', (s) => s.menu && !s.loading);
      await page.locator('#start-button').tap();
      let answers = 0;
      let level = 1;
      for (const gap of [150, 250, 350]) {
        await playLevel(page, level);
        answers += QUESTIONS;
        const button = await page.locator('#dialog-primary').boundingBox();
        // Low on the button, where the next question's first ending comes.
        const at = { x: button.x + button.width / 2, y: button.y + button.height * 0.85 };
        const started = Date.now();
        await page.touchscreen.tap(at.x, at.y);
        await new Promise((resolve) => setTimeout(resolve, Math.max(0, started + gap - Date.now())));
        await page.touchscreen.tap(at.x, at.y);
        const tapped = Date.now() - started;
        level += 1;
        await waitForScreen(page, `level ${level}`, onQuestion(level, 1), 10000, { readFirst: false });
        // Well past the time an answer's message would have come.
        await page.waitForTimeout(700);
        // The second tap lay on an ending of the new question.
        const landed = (await shownQuestion(page)).targets.some((t) =>
          at.x >= t.x && at.x < t.x + t.w && at.y >= t.y && at.y < t.y + t.h);
        assert.ok(landed, 'the dialog\'s button lies over an ending of the next question');
        const screen = await readScreen(page);
        assert.ok(onQuestion(level, 1)(screen), `the second tap (${tapped} ms after the first) answered: ` +
          JSON.stringify(screen));
        assert.equal(screen.hud.right[0], '점수 0');
        assert.equal(screen.taken.filter((w) => w.startsWith('answer')).length, answers,
          'no answer word for the second tap');
        console.log(`# double tap on "다음 단계", ${tapped} ms between the taps: the next question unanswered`);
        if (gap === 150) await screenshot(page, 'press-guard-after-double-tap');
      }

      // After the guard a tap answers.
      const q = await shownQuestion(page);
      const first = centre(q.targets[1]);
      await page.touchscreen.tap(first.x, first.y);
      await waitForScreen(page, 'the message of the tap after the guard', (s) => s.toast);
      answers += 1;

      // A tap 60 ms into the next question answers nothing.
      await page.waitForFunction((l) => {
        const lines = [...document.querySelectorAll('#hud-left p')].map((p) => p.textContent);
        return lines[1] === '문항 2 / 5' && document.getElementById('toast').hidden;
      }, level, { polling: 'raf', timeout: 10000 });
      const shown = Date.now();
      await page.waitForTimeout(60);
      const next = await shownQuestion(page);
      await page.touchscreen.tap(centre(next.targets[2]).x, centre(next.targets[2]).y);
      const into = Date.now() - shown;
      assert.ok(into < PRESS_GUARD_MS, `the tap came ${into} ms into the question`);
      console.log(`# a tap ${into} ms into a new question (guard ${PRESS_GUARD_MS.toFixed(0)} ms)`);
      await page.waitForTimeout(700);
      let screen = await readScreen(page);
      assert.ok(onQuestion(level, 2)(screen), `the tap ${into} ms into the question answered`);
      assert.equal(screen.taken.filter((w) => w.startsWith('answer')).length, answers);

      // Escape ends the game: its row counts exactly the answers given.
      await page.keyboard.press('Escape');
      screen = await waitForScreen(page, 'the menu', (s) => s.menu);
      const rows = await logRows(page);
      assert.equal(rows.length, 1);
      const f = rows[0].split(',');
      assert.equal(f[1], 'stopped');
      assert.equal(Number(f[7]) + Number(f[8]), answers, `the row ${rows[0]}`);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('phone: Space after a tap answer chooses the ending the ring is on', HANG_GUARD, async () => {
    const game = await openGame(env, PHONE);
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', (s) => s.menu && !s.loading);
      await page.locator('#start-button').tap();
      await waitForScreen(page, 'question 1', onQuestion(1, 1));
      const q = await shownQuestion(page);
      await page.touchscreen.tap(centre(q.targets[3]).x, centre(q.targets[3]).y);
      await waitForScreen(page, 'the message', (s) => s.toast);
      await waitForScreen(page, 'question 2', onQuestion(1, 2));
      await page.keyboard.press('Space');
      const screen = await waitForScreen(page, 'the message of question 2', (s) => s.toast);
      assert.deepEqual(screen.taken, ['start', 'answer 4', 'answer 1']);
      assert.deepEqual((await shownQuestion(page)).chosen, [true, false, false, false]);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });
});
