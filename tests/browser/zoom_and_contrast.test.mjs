// SPDX-License-Identifier: Apache-2.0
// What she sees when her settings ask for more: with more contrast or the system's
// own colours no text is smaller than without them, at every size; the right
// ending and hers are marked beside their text in words and by shape; and at page
// zoom or a larger default font on a phone the top bar stays small, "그만하기"
// keeps its word on one line, and a cue says when endings lie below the screen
// until she scrolls.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openGame, waitForScreen, useDefaultFont, onMenu, onQuestion, shownQuestion, pollUntil, screenshot,
  proverbEndings, answerFor,
} from './harness.mjs';

const HANG_GUARD = { timeout: 120000 };
let env;

before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

// The size each text is drawn at on the screen (CSS px: its font size times the
// scale of the layer it lies on), by what it is, whichever layout shows it.
function renderedSizes(page) {
  return page.evaluate(() => {
    const overlay = document.getElementById('overlay');
    const scale = overlay.getBoundingClientRect().width / overlay.offsetWidth;
    const px = (el) => (el ? parseFloat(getComputedStyle(el).fontSize) * scale : null);
    const $ = (sel) => document.querySelector(sel);
    const compact = document.documentElement.classList.contains('compact');
    const sizes = {};
    if (!$('#menu').hidden) {
      Object.assign(sizes, {
        title: px($('#menu-title')), subtitle: px($('#menu-subtitle')), start: px($('#start-button')),
        gentle: px($('#gentle-button')), guide: px($('#guide-button')), basis: px($('#menu-basis')),
      });
    }
    if (!$('#hud').hidden) {
      const blocks = [...document.querySelectorAll('#blocks .block')];
      const endings = compact ? [...document.querySelectorAll('#play-endings .ending-text')] : blocks.slice(1);
      Object.assign(sizes, {
        prompt: px(compact ? $('#play-prompt') : blocks[0]),
        ending: Math.min(...endings.map(px)),
        hud: px($('#hud-left p')), stop: px($('#stop-button')),
      });
    }
    return sizes;
  });
}

async function sizesOf(viewport, media) {
  const touch = viewport.width < 800;
  const game = await openGame(env, { viewport, hasTouch: touch, isMobile: touch });
  const { page } = game;
  try {
    if (media) await page.emulateMedia(media);
    await waitForScreen(page, 'the menu', onMenu);
    const menu = await renderedSizes(page);
    await page.click('#start-button');
    await waitForScreen(page, 'question 1', onQuestion(1));
    await page.waitForTimeout(200);
    const question = await renderedSizes(page);
    if (media && viewport.width === 1366) {
      await screenshot(page, `contrast-${Object.values(media)[0]}-1366x768-question`);
    }
    assert.deepEqual(game.problems, []);
    return { ...menu, ...question };
  } finally {
    await game.close();
  }
}

describe('contrast without shrinking', () => {
  const VIEWPORTS = [
    { width: 1366, height: 768 }, { width: 1440, height: 900 }, { width: 1024, height: 768 },
    { width: 390, height: 844 },
  ];
  for (const viewport of VIEWPORTS) {
    test(`${viewport.width} x ${viewport.height}: every text at least its size without`, HANG_GUARD, async () => {
      const plain = await sizesOf(viewport, null);
      for (const media of [{ contrast: 'more' }, { forcedColors: 'active' }]) {
        const asked = await sizesOf(viewport, media);
        console.log(`# ${viewport.width}x${viewport.height} ${JSON.stringify(media)}: ` +
          Object.keys(plain).map((k) => `${k} ${plain[k].toFixed(1)} -> ${asked[k].toFixed(1)}`).join(', '));
        for (const [what, size] of Object.entries(plain)) {
          assert.ok(asked[what] >= size - 0.5, `${what}: ${size.toFixed(1)} px without, ${asked[what].toFixed(1)} with ` +
            JSON.stringify(media));
        }
      }
    });
  }
});

describe('the right ending and hers in the system\'s colours', () => {
  test('marked beside their text by words, a sign and the border\'s shape', HANG_GUARD, async () => {
    const game = await openGame(env, {
      viewport: { width: 1366, height: 768 },
      initScript: () => localStorage.setItem('boramsol.gentle', 'on'),
    });
    const { page } = game;
    try {
      await page.emulateMedia({ forcedColors: 'active' });
      await waitForScreen(page, 'the menu', onMenu);
      await page.click('#start-button');
      await waitForScreen(page, 'question 1', onQuestion(1));
      const question = await shownQuestion(page);
      const right = question.endings.indexOf(answerFor(question.prompt, proverbEndings()));
      const chosen = (right + 1) % question.endings.length;
      await page.locator('#play-endings .ending').nth(chosen).click();
      await pollUntil(() => page.evaluate(() => !document.getElementById('answer').hidden), Boolean, 'the waiting message');
      const marks = await page.evaluate(() => [...document.querySelectorAll('#play-endings .ending')].map((b) => {
        const text = b.querySelector('.ending-text');
        const tag = b.querySelector('.ending-tag');
        const range = document.createRange();
        range.selectNodeContents(text);
        const lines = [...range.getClientRects()];
        const last = lines[lines.length - 1];
        const t = tag.getBoundingClientRect();
        return {
          tag: tag.hidden ? '' : getComputedStyle(tag, '::before').content.replace(/"/g, '') + tag.textContent,
          border: getComputedStyle(b).borderTopStyle,
          // How far the mark lies from the end of its text: after it on its line, or under it.
          gap: tag.hidden ? null : (Math.abs(t.top - last.top) < last.height ? t.left - last.right : t.left - lines[0].left),
        };
      }));
      await screenshot(page, 'forced-colors-1366x768-marks');
      assert.equal(marks[right].tag, '○ 맞는 답');
      assert.equal(marks[chosen].tag, '✕ 고르신 답');
      assert.equal(marks[right].border, 'double');
      assert.equal(marks[chosen].border, 'dashed');
      for (const i of [right, chosen]) assert.ok(marks[i].gap >= 0 && marks[i].gap < 40, `mark ${i} ${marks[i].gap} px from its text`);
      assert.deepEqual(marks.filter((m, i) => i !== right && i !== chosen).map((m) => m.tag), ['', '']);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });
});

// Page zoom as Chrome does it (a smaller CSS viewport, a larger pixel ratio), and a
// larger default font.
const ZOOMED = [
  { name: '390x844 at 150 %', viewport: { width: 260, height: 563 }, dpr: 4.5 },
  { name: '390x844 at 200 %', viewport: { width: 195, height: 422 }, dpr: 6, shot: true },
  { name: '360x780 at 150 %', viewport: { width: 240, height: 520 }, dpr: 4.5 },
  { name: '360x780 at 200 %', viewport: { width: 180, height: 390 }, dpr: 6 },
  { name: '390x844 with a 24 px default font', viewport: { width: 390, height: 844 }, dpr: 3, font: 24, shot: true },
  { name: '390x844', viewport: { width: 390, height: 844 }, dpr: 3 },
];

function barAndCue(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const stop = $('stop-button');
    const range = document.createRange();
    range.selectNodeContents(stop);
    const cue = document.querySelector('.more-below');
    const endings = [...document.querySelectorAll('#play-endings .ending')];
    return {
      bar: $('hud').getBoundingClientRect().height,
      stopLines: new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size,
      stopFits: stop.scrollWidth <= stop.clientWidth + 0.5,
      cue: cue && !cue.hidden && cue.getClientRects().length > 0 ? cue.textContent : null,
      below: endings.filter((b) => b.getBoundingClientRect().bottom > innerHeight + 1).length,
      screen: innerHeight,
    };
  });
}

describe('every ending within reach at any zoom', () => {
  for (const z of ZOOMED) {
    test(`${z.name}: a small top bar, a whole 그만하기 and the cue for endings below`, HANG_GUARD, async () => {
      const game = await openGame(env, {
        viewport: z.viewport, hasTouch: true, isMobile: true, deviceScaleFactor: z.dpr,
      });
      const { page } = game;
      try {
        if (z.font) await useDefaultFont(page, z.font);
        await waitForScreen(page, 'the menu', onMenu, 60000);
        await page.locator('#start-button').tap();
        await waitForScreen(page, 'question 1', onQuestion(1));
        const s = await barAndCue(page);
        if (z.shot) await screenshot(page, `zoom-${z.viewport.width}x${z.viewport.height}-question`);
        console.log(`# ${z.name}: top bar ${s.bar.toFixed(0)} of ${s.screen} px, ${s.below} endings below, cue ${s.cue ? 'shown' : 'not shown'}`);
        assert.ok(s.bar <= 0.26 * s.screen, `the top bar takes ${s.bar.toFixed(0)} of ${s.screen} px`);
        assert.equal(s.stopLines, 1, '그만하기 on one line');
        assert.ok(s.stopFits, '그만하기 within its button');
        if (s.below === 0) {
          assert.equal(s.cue, null, 'no cue when every ending is in sight');
        } else {
          assert.equal(s.cue, '아래에 보기가 더 있습니다↓');
          // She scrolls: the cue goes, and stays gone at the top again until the next question.
          await page.evaluate(() => scrollBy(0, 200));
          await pollUntil(() => barAndCue(page), (x) => x.cue === null, 'the cue gone after scrolling');
          await page.evaluate(() => scrollTo(0, 0));
          await page.waitForTimeout(100);
          assert.equal((await barAndCue(page)).cue, null);
          // The next question asks again; a press on the cue brings the last ending into sight.
          await page.locator('#play-endings .ending').nth(0).tap();
          await waitForScreen(page, 'question 2', onQuestion(2));
          await pollUntil(() => barAndCue(page), (x) => x.cue !== null, 'the cue on the next question');
          await page.locator('.more-below').tap();
          await pollUntil(() => page.evaluate(() => {
            const last = document.querySelector('#play-endings .ending:last-child').getBoundingClientRect();
            return last.bottom <= innerHeight + 1 && last.top >= 0;
          }), Boolean, 'the last ending in sight after a press on the cue');
        }
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
  }
});
