// SPDX-License-Identifier: Apache-2.0
// Reading the question aloud, with a stand-in for the browser's speech synthesis
// that records what it is asked to say: the button, stopping, a new question, the
// remembered choice of reading every question, and no button without a Korean voice.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openGame, waitForScreen, screenshot, accessibilityViolations, onQuestion,
  shownQuestion, tapOrClick,
} from './harness.mjs';

const HANG_GUARD = { timeout: 90000 };
let env;

before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

// Runs in the page before its scripts: a speechSynthesis that keeps every utterance
// "speaking" until it is cancelled or window.__speech.finish() ends them.
function speechStandIn(voices) {
  const log = { spoken: [], cancels: 0, queue: [] };
  window.__speech = {
    log,
    finish() {
      const ending = log.queue.splice(0);
      ending.forEach((u) => { if (typeof u.onend === 'function') u.onend({}); });
    },
  };
  class Utterance {
    constructor(text) {
      this.text = text;
      this.lang = '';
      this.voice = null;
      this.rate = 1;
    }
  }
  const listeners = [];
  const synth = {
    getVoices: () => voices.map((v) => ({ ...v })),
    speak(u) {
      log.spoken.push({ text: u.text, lang: u.lang, voice: u.voice && u.voice.name });
      log.queue.push(u);
    },
    cancel() {
      log.cancels += 1;
      log.queue = [];
    },
    get speaking() { return log.queue.length > 0; },
    addEventListener(type, f) { if (type === 'voiceschanged') listeners.push(f); },
  };
  Object.defineProperty(window, 'speechSynthesis', { value: synth, configurable: true });
  Object.defineProperty(window, 'SpeechSynthesisUtterance', { value: Utterance, configurable: true });
}

const KOREAN = [{ name: 'English', lang: 'en-US', localService: true },
                { name: 'Korean', lang: 'ko-KR', localService: true }];

function speechLog(page) { return page.evaluate(() => JSON.parse(JSON.stringify(window.__speech.log))); }

const expectedReading = (q) => [q.prompt.replace(/\s*…\s*$/, ''), ...q.endings.map((e, i) => `${i + 1}번, ${e}`)];

async function pressEnding(page, compact, index) {
  if (compact) {
    await page.locator('#play-endings .ending').nth(index).tap();
  } else {
    const box = await page.locator('#blocks .block').nth(index + 1).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  }
}

describe('reading aloud', () => {
  for (const size of [{ width: 390, height: 844, compact: true }, { width: 1366, height: 768, compact: false }]) {
    test(`${size.width} x ${size.height}: the button reads the question, stops, and a new question stops it`,
      HANG_GUARD, async () => {
        const game = await openGame(env, {
          viewport: { width: size.width, height: size.height },
          hasTouch: size.compact,
          isMobile: size.compact,
          initScript: [speechStandIn, KOREAN],
        });
        const { page } = game;
        const pressRead = () => tapOrClick(page.locator('#read-button'), size.compact);
        try {
          await waitForScreen(page, 'the menu', (s) => s.menu);
          assert.equal(await page.locator('#read-controls').isVisible(), false, 'not on the menu');
          await tapOrClick(page.locator('#start-button'), size.compact);
          await waitForScreen(page, 'question 1', onQuestion(1));
          const read = page.locator('#read-button');
          assert.ok(await read.isVisible());
          assert.equal(await read.textContent(), '읽어 주기');
          const box = await read.boundingBox();
          assert.ok(box.height >= 48, `the button is ${box.height} px high`);
          assert.deepEqual((await speechLog(page)).spoken, [], 'nothing is read unasked');

          const q = await shownQuestion(page);
          await pressRead();
          let log = await speechLog(page);
          assert.deepEqual(log.spoken.map((u) => u.text), expectedReading(q));
          assert.ok(log.spoken.every((u) => u.lang === 'ko-KR' && u.voice === 'Korean'), 'in the Korean voice');
          assert.equal(await read.getAttribute('aria-pressed'), 'true');
          await screenshot(page, `read-aloud-${size.width}x${size.height}`);
          assert.deepEqual(await accessibilityViolations(page), []);
          // Pressed again: it stops.
          const cancels = log.cancels;
          await pressRead();
          log = await speechLog(page);
          assert.ok(log.cancels > cancels, 'the reading is cancelled');
          assert.equal(log.queue.length, 0);
          assert.equal(await read.getAttribute('aria-pressed'), 'false');
          // Read to its end: the button is ready again.
          await pressRead();
          await page.evaluate(() => window.__speech.finish());
          assert.equal(await read.getAttribute('aria-pressed'), 'false');
          // Reading when the answer comes: the new question stops it.
          await pressRead();
          await pressEnding(page, size.compact, 0);
          await waitForScreen(page, 'question 2', onQuestion(2));
          log = await speechLog(page);
          assert.equal(log.queue.length, 0, 'the old reading was stopped');
          assert.equal(await read.getAttribute('aria-pressed'), 'false');
          assert.equal(log.spoken.length, 3 * 5, 'and nothing more was read');
          // Keys still reach the game after a click on the button (canvas layout).
          if (!size.compact) {
            await read.click();
            await page.keyboard.press('Space');
            await waitForScreen(page, 'the message of question 2', (s) => s.toast);
          }
          assert.deepEqual(game.problems, []);
        } finally {
          await game.close();
        }
      });
  }

  test('reading every new question is a choice the page remembers; off at first', HANG_GUARD, async () => {
    const game = await openGame(env, {
      viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, initScript: [speechStandIn, KOREAN],
    });
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', (s) => s.menu);
      await page.locator('#start-button').tap();
      await waitForScreen(page, 'question 1', onQuestion(1));
      const auto = page.locator('#autoread-button');
      assert.equal(await auto.getAttribute('aria-pressed'), 'false');
      const firstQuestion = await shownQuestion(page);
      await auto.tap();
      assert.equal(await auto.getAttribute('aria-pressed'), 'true');
      assert.equal(await page.evaluate(() => localStorage.getItem('boramsol.autoread')), 'on');
      assert.deepEqual((await speechLog(page)).spoken.map((u) => u.text), expectedReading(firstQuestion),
        'turned on, it reads the question already on the screen');
      const readSoFar = (await speechLog(page)).spoken.length;
      await page.waitForTimeout(600);
      await page.locator('#play-endings .ending').nth(1).tap();
      await waitForScreen(page, 'question 2', onQuestion(2));
      assert.deepEqual((await speechLog(page)).spoken.slice(readSoFar).map((u) => u.text),
        expectedReading(await shownQuestion(page)), 'the new question is read by itself');

      // Kept over a reload; a new game's first question is read too.
      await page.reload();
      await waitForScreen(page, 'the menu again', (s) => s.menu);
      await page.locator('#start-button').tap();
      await waitForScreen(page, 'question 1 of a new game', onQuestion(1));
      assert.equal(await page.locator('#autoread-button').getAttribute('aria-pressed'), 'true');
      assert.deepEqual((await speechLog(page)).spoken.map((u) => u.text), expectedReading(await shownQuestion(page)));
      // Turned off: the next question is silent.
      await page.locator('#autoread-button').tap();
      assert.equal(await page.evaluate(() => localStorage.getItem('boramsol.autoread')), null);
      const before = (await speechLog(page)).spoken.length;
      await page.locator('#play-endings .ending').nth(2).tap();
      await waitForScreen(page, 'question 2 of the new game', onQuestion(2));
      assert.equal((await speechLog(page)).spoken.length, before);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('no button without speech synthesis or without a Korean voice', HANG_GUARD, async () => {
    const cases = [
      ['only an English voice', [speechStandIn, [{ name: 'English', lang: 'en-US', localService: true }]]],
      ['no speech synthesis', () => {
        Object.defineProperty(window, 'speechSynthesis', { value: undefined, configurable: true });
      }],
    ];
    for (const [what, initScript] of cases) {
      const game = await openGame(env, { viewport: { width: 1366, height: 768 }, initScript });
      const { page } = game;
      try {
        await waitForScreen(page, 'the menu', (s) => s.menu);
        await page.locator('#start-button').click();
        await waitForScreen(page, 'question 1', onQuestion(1));
        assert.equal(await page.locator('#read-controls').isVisible(), false, what);
        assert.deepEqual(game.problems, [], what);
      } finally {
        await game.close();
      }
    }
  });

  test('a Korean voice that arrives late brings the button', HANG_GUARD, async () => {
    const late = () => {
      const voices = [];
      const listeners = [];
      class Utterance { constructor(text) { this.text = text; } }
      Object.defineProperty(window, 'speechSynthesis', {
        configurable: true,
        value: {
          getVoices: () => voices.slice(),
          speak() {},
          cancel() {},
          addEventListener(type, f) { if (type === 'voiceschanged') listeners.push(f); },
        },
      });
      Object.defineProperty(window, 'SpeechSynthesisUtterance', { value: Utterance, configurable: true });
      window.__voicesArrive = () => {
        voices.push({ name: 'Korean', lang: 'ko_KR', localService: false });
        listeners.forEach((f) => f({}));
      };
    };
    const game = await openGame(env, { viewport: { width: 1366, height: 768 }, initScript: late });
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', (s) => s.menu);
      await page.locator('#start-button').click();
      await waitForScreen(page, 'question 1', onQuestion(1));
      assert.equal(await page.locator('#read-controls').isVisible(), false);
      await page.evaluate(() => window.__voicesArrive());
      assert.equal(await page.locator('#read-controls').isVisible(), true);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });
});
