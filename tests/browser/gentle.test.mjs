// SPDX-License-Identifier: Apache-2.0
// "천천히 배우기" on the page, played with touch on a phone and an upright tablet and
// with the keyboard: the menu's toggle (kept over a reload), a wrong answer whose
// message waits for "다음" with the right ending, her own and the whole proverb,
// the question in sight whichever the setting, reading aloud, and the message
// counting down as always once it is off.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openGame, waitForScreen, useDefaultFont, screenshot, onMenu, onQuestion, shownQuestion, proverbEndings, answerFor,
  accessibilityViolations, READ_FIRST_MS,
} from './harness.mjs';
import { brokenWords } from './word_check.mjs';

const HANG_GUARD = { timeout: 120000 };
const WRONG = '앞부분을 다시 읽어 보세요.';
let env;

before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

// A speechSynthesis stand-in with a Korean voice that records what it is asked to say.
function speechStandIn() {
  const spoken = [];
  window.__spoken = spoken;
  class Utterance { constructor(text) { this.text = text; } }
  const synth = {
    getVoices: () => [{ name: 'Korean', lang: 'ko-KR', localService: true }],
    speak(u) { spoken.push(u.text); },
    cancel() {},
    addEventListener() {},
  };
  Object.defineProperty(window, 'speechSynthesis', { value: synth, configurable: true });
  Object.defineProperty(window, 'SpeechSynthesisUtterance', { value: Utterance, configurable: true });
}

// The waiting message and what lies around it, in plain data.
function readAnswer(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const shown = (el) => !!el && !el.hidden && el.getClientRects().length > 0;
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.x, y: r.y, w: r.width, h: r.height };
    };
    const compact = document.documentElement.classList.contains('compact');
    const prompt = compact ? $('play-prompt') : document.querySelector('#blocks .block');
    return {
      shown: shown($('answer')),
      message: $('answer-message').textContent,
      rightWords: shown($('answer-right')) ? $('answer-right').textContent : null,
      proverb: $('answer-proverb').textContent,
      next: shown($('answer-next')) ? $('answer-next').textContent : null,
      nextBox: box($('answer-next')),
      box: box($('answer')),
      toast: shown($('toast')) ? $('toast').textContent : null,
      toastBox: box($('toast')),
      prompt: prompt ? prompt.textContent : '',
      promptBox: prompt ? box(prompt) : null,
      view: { w: window.innerWidth, h: window.innerHeight },
      endings: compact
        ? [...document.querySelectorAll('#play-endings .ending')].map((b) => ({
          text: b.querySelector('.ending-text').textContent,
          tag: b.querySelector('.ending-tag').hidden ? '' : b.querySelector('.ending-tag').textContent,
          right: b.classList.contains('right'),
          mine: b.classList.contains('mine'),
        }))
        : null,
      blocks: [...document.querySelectorAll('#blocks .block')].map((el) => ({ text: el.textContent, box: box(el) })),
    };
  });
}

const overlap = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
const inside = (a, v) => a.x >= 0 && a.y >= 0 && a.x + a.w <= v.w + 0.5 && a.y + a.h <= v.h + 0.5;

// Taps ending `index` of the question showing (the page's own in the small layout,
// the canvas's elsewhere).
async function tapEnding(page, question, index) {
  if (question.compact) {
    await page.locator('#play-endings .ending').nth(index).tap();
  } else {
    const t = question.targets[index];
    await page.touchscreen.tap(t.x + t.w / 2, t.y + t.h / 2);
  }
}

// Answers the question showing wrong; gives the question, the right and the chosen index.
async function answerWrong(page, endings) {
  const question = await shownQuestion(page);
  const right = question.endings.indexOf(answerFor(question.prompt, endings));
  assert.ok(right >= 0, JSON.stringify(question));
  const chosen = (right + 1) % question.endings.length;
  await tapEnding(page, question, chosen);
  return { question, right, chosen };
}

const SIZES = [
  { name: '390x844', viewport: { width: 390, height: 844 }, isMobile: true, deviceScaleFactor: 2 },
  { name: '768x1024', viewport: { width: 768, height: 1024 }, isMobile: true, deviceScaleFactor: 2 },
];

describe('천천히 배우기 on the page', HANG_GUARD, () => {
  for (const size of SIZES) {
    test(`at ${size.name} with touch: the toggle, a wrong answer that waits, 다음, a reload, and off again`, async () => {
      const endings = proverbEndings();
      const game = await openGame(env, { ...size, hasTouch: true, initScript: speechStandIn });
      const { page } = game;
      try {
        await waitForScreen(page, 'the menu', onMenu);
        const toggle = page.locator('#gentle-button');
        assert.equal(await toggle.getAttribute('aria-pressed'), 'false');  // off until chosen
        assert.match(await toggle.textContent(), /천천히 배우기\s*꺼짐/);
        await toggle.tap();
        assert.equal(await toggle.getAttribute('aria-pressed'), 'true');
        assert.match(await toggle.textContent(), /천천히 배우기\s*켜짐/);
        assert.equal(await page.evaluate(() => localStorage.getItem('boramsol.gentle')), 'on');
        // Reading aloud on as well: the message and the whole proverb are read.
        await page.locator('#start-button').tap();
        await waitForScreen(page, 'question 1', onQuestion(1));
        await page.locator('#autoread-button').tap();

        const { question, right, chosen } = await answerWrong(page, endings);
        const head = question.prompt.replace(/\s*…\s*$/, '');
        const proverb = `${head} ${question.endings[right]}`;
        let a = await pollAnswer(page, (x) => x.shown);
        assert.equal(a.message, WRONG);
        assert.equal(a.rightWords, `맞는 답은 ${right + 1}번 '${question.endings[right]}'입니다`);
        assert.equal(a.proverb, proverb);
        assert.equal(a.next, '다음');
        assert.equal(a.toast, null);  // the message shows once, in its panel
        // The question stays in sight, and the panel and its button on the screen.
        assert.equal(a.prompt, question.prompt);
        assert.ok(!overlap(a.box, a.promptBox), `the panel covers the question: ${JSON.stringify(a)}`);
        assert.ok(inside(a.box, a.view) && inside(a.nextBox, a.view), JSON.stringify(a));
        assert.ok(a.nextBox.h >= 44 && a.nextBox.w >= 44, JSON.stringify(a.nextBox));
        // The right ending marked as right, hers as hers.
        if (a.endings) {
          assert.deepEqual(a.endings.map((e) => e.tag),
            a.endings.map((_, i) => (i === right ? '맞는 답' : i === chosen ? '고르신 답' : '')));
          assert.ok(a.endings[right].right && !a.endings[right].mine);
          assert.ok(a.endings[chosen].mine && !a.endings[chosen].right);
        } else {
          const tag = (label) => a.blocks.find((b) => b.text === label);
          const rightTag = tag('맞는 답');
          const mineTag = tag('고르신 답');
          assert.ok(rightTag && mineTag, JSON.stringify(a.blocks));
          const rowOf = (b) => question.targets.findIndex((t) => b.box.y >= t.y - 1 && b.box.y + b.box.h <= t.y + t.h + 1);
          assert.equal(rowOf(rightTag), right);
          assert.equal(rowOf(mineTag), chosen);
        }
        // Read: the message, the right ending by its number, hers, the whole proverb.
        const spoken = await page.evaluate(() => window.__spoken.slice(-4));
        assert.deepEqual(spoken, [WRONG, a.rightWords, `고르신 답은 ${chosen + 1}번입니다`, proverb]);
        assert.deepEqual(await accessibilityViolations(page), []);
        await screenshot(page, `gentle-on-${size.name}`);

        // No time limit: three seconds on (three times the message's usual time), it is there.
        await page.waitForTimeout(3000);
        a = await readAnswer(page);
        assert.ok(a.shown);
        assert.equal((await shownQuestion(page)).prompt, question.prompt);
        await page.locator('#answer-next').tap();
        await waitForScreen(page, 'question 2', onQuestion(2));
        assert.equal((await readAnswer(page)).shown, false);

        // Remembered: after a reload the page tells the game again.
        await page.reload();
        await waitForScreen(page, 'the menu after a reload', onMenu);
        assert.equal(await toggle.getAttribute('aria-pressed'), 'true');
        await page.locator('#start-button').tap();
        await waitForScreen(page, 'question 1 after the reload', onQuestion(1));
        await answerWrong(page, endings);
        await pollAnswer(page, (x) => x.shown);
        await page.waitForTimeout(1500);
        assert.ok((await readAnswer(page)).shown);

        // Off again: the message counts down by itself, and it too leaves the
        // question in sight.
        await page.locator('#answer-next').tap();
        await waitForScreen(page, 'question 2 after the reload', onQuestion(2));
        await page.evaluate(() => { localStorage.removeItem('boramsol.gentle'); });
        await page.reload();
        await waitForScreen(page, 'the menu, off', onMenu);
        assert.equal(await toggle.getAttribute('aria-pressed'), 'false');
        await page.locator('#start-button').tap();
        await waitForScreen(page, 'question 1, off', onQuestion(1));
        const off = await answerWrong(page, endings);
        a = await pollAnswer(page, (x) => x.toast !== null);
        assert.equal(a.toast, WRONG);
        assert.equal(a.shown, false);
        if (a.endings) {
          assert.ok(!overlap(a.toastBox, a.promptBox), `the message covers the question: ${JSON.stringify(a)}`);
          assert.ok(a.endings.every((e) => e.tag === '' && !e.right && !e.mine));
        }
        assert.ok(!a.blocks.some((b) => b.text === '맞는 답' || b.text === '고르신 답'));
        await screenshot(page, `gentle-off-${size.name}`);
        await waitForScreen(page, 'question 2 by itself', onQuestion(2), 5000);
        assert.notEqual((await shownQuestion(page)).prompt, off.question.prompt);
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
  }

  test('with the keyboard at 1440 x 900: Space answers, Return on 다음 goes on; the words taken', async () => {
    const game = await openGame(env, {});
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', onMenu);
      await page.locator('#gentle-button').click();
      await page.locator('#start-button').click();
      await waitForScreen(page, 'question 1', onQuestion(1));
      await page.keyboard.press('Space');
      const a = await pollAnswer(page, (x) => x.shown);
      assert.equal(a.next, '다음');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'answer-next');
      await page.waitForTimeout(2000);
      assert.ok((await readAnswer(page)).shown);
      await page.keyboard.press('Enter');
      await waitForScreen(page, 'question 2', onQuestion(2));
      const s = await waitForScreen(page, 'the canvas focused', (x) => x.focus === 'canvas');
      assert.deepEqual(s.taken, ['gentle on', 'start', 'continue']);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });
});

function pollAnswer(page, check) {
  const end = Date.now() + 10000;
  return (async function loop() {
    for (;;) {
      const a = await readAnswer(page);
      if (check(a)) return a;
      if (Date.now() > end) throw new Error(`timed out: ${JSON.stringify(a)}`);
      await new Promise((resolve) => setTimeout(resolve, 40));
    }
  }());
}

// The waiting message as she sees it at other sizes: on the picture the top bar and
// its "그만하기" stay where they were (a second click on "다음" meets no button); on
// the page's own layouts, at zoom and with large type, the marks lie wholly on the
// screen, as large as the endings, their words at 4.5:1 at least.
describe('천천히 배우기 at every size', HANG_GUARD, () => {
  const CASES = [
    { name: '1440x900', viewport: { width: 1440, height: 900 } },
    { name: '1366x768', viewport: { width: 1366, height: 768 } },
    { name: '1024x768', viewport: { width: 1024, height: 768 }, mobile: true },
    { name: '768x1024', viewport: { width: 768, height: 1024 }, mobile: true },
    { name: '390x844 at 200 %', viewport: { width: 195, height: 422 }, dpr: 6, mobile: true },
    { name: '360x780 at 150 %', viewport: { width: 240, height: 520 }, dpr: 4.5, mobile: true },
    { name: '390x844 with a 24 px default font', viewport: { width: 390, height: 844 }, dpr: 3, mobile: true, font: 24 },
  ];
  for (const c of CASES) {
    test(`${c.name}: the top bar stays, the marks whole and readable`, async () => {
      const game = await openGame(env, {
        viewport: c.viewport, hasTouch: true, isMobile: !!c.mobile, deviceScaleFactor: c.dpr || 1,
        initScript: () => localStorage.setItem('boramsol.gentle', 'on'),
      });
      const { page } = game;
      try {
        if (c.font) await useDefaultFont(page, c.font);
        await waitForScreen(page, 'the menu', onMenu, 60000);
        await page.locator('#start-button').click();
        await waitForScreen(page, 'question 1', onQuestion(1));
        const bar = () => page.evaluate(() => {
          const r = document.getElementById('stop-button').getBoundingClientRect();
          const hud = document.getElementById('hud');
          // In the page, whatever it is scrolled to (a tap may scroll an ending into sight).
          return { x: r.x + scrollX, y: r.y + scrollY, w: r.width, h: r.height, seen: getComputedStyle(hud).visibility === 'visible' };
        });
        const before = await bar();
        const { right, chosen, question } = await answerWrong(page, proverbEndings());
        const a = await pollAnswer(page, (x) => x.shown);
        assert.deepEqual(await bar(), before, 'the top bar and 그만하기 stay in place');
        assert.ok(a.rightWords.startsWith(`맞는 답은 ${right + 1}번`), a.rightWords);
        if (question.compact) {
          const marks = await page.evaluate(() => {
            const rgb = (v) => String(v).match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
            const lum = (c) => c.map((v) => v / 255).map((s) => (s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4))
              .reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
            const ratio = (a, b) => { const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x); return (hi + 0.05) / (lo + 0.05); };
            return [...document.querySelectorAll('#play-endings .ending-tag:not([hidden])')].map((tag) => {
              const r = tag.getBoundingClientRect();
              const style = getComputedStyle(tag);
              const ending = getComputedStyle(tag.parentElement.querySelector('.ending-text'));
              return {
                inside: r.left >= 0 && r.right <= innerWidth + 0.5 && tag.scrollWidth <= tag.clientWidth + 0.5,
                size: parseFloat(style.fontSize), endingSize: parseFloat(ending.fontSize),
                contrast: ratio(rgb(style.color), rgb(style.backgroundColor)),
              };
            });
          });
          assert.equal(marks.length, 2);
          for (const m of marks) {
            assert.ok(m.inside, `a mark is cut: ${JSON.stringify(m)}`);
            assert.ok(m.size >= m.endingSize, `a mark of ${m.size} px beside endings of ${m.endingSize} px`);
            assert.ok(m.contrast >= 4.5, `a mark at ${m.contrast.toFixed(2)}:1`);
          }
          assert.deepEqual(await brokenWords(page), [], 'the message and the marks keep their words whole');
          await screenshot(page, `gentle-marks-${c.viewport.width}x${c.viewport.height}${c.font ? '-font' : ''}`);
        } else {
          // A quick second click on 다음 goes on and does nothing more.
          await page.waitForTimeout(READ_FIRST_MS);
          await page.locator('#answer-next').dblclick();
          await waitForScreen(page, 'question 2', onQuestion(2));
          await page.waitForTimeout(300);
          assert.equal(await page.evaluate(() => document.getElementById('stop-veil').hidden), true);
          assert.ok(!(await page.evaluate(() => window.__takenActions)).includes('stop'));
        }
        assert.ok(chosen !== right);
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
  }
});
