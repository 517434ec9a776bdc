// SPDX-License-Identifier: Apache-2.0
// The page as the player's own settings make it: page zoom at 150 % and 200 % (the
// CSS viewport shrinks and the pixel ratio grows, as Chrome does it), a larger
// default font, tablets held upright, more contrast and the system's own colours,
// a pressed ending, and the menu's note that must not move its buttons.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openGame, waitForScreen, useDefaultFont, onMenu, onQuestion, screenshot, shownQuestion,
} from './harness.mjs';

const HANG_GUARD = { timeout: 120000 };
let env;

before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

// What is shown, element by element: its box in the document (scroll included) and
// whether a press at its middle, once scrolled there, reaches it.
// `scope`: the part of the page to look at (a dialog lies over the rest).
function layoutReport(page, scope = '#overlay') {
  return page.evaluate(async (within) => {
    const picked = [...document.querySelector(within).querySelectorAll('button, a, p, h1, h2')]
      .filter((el) => !el.closest('[hidden]') && el.getClientRects().length > 0 && !el.closest('#guide'))
      .filter((el) => getComputedStyle(el).visibility === 'visible')
      // An element inside another of the list is part of it.
      .filter((el, _, all) => !all.some((other) => other !== el && other.contains(el) && other.tagName !== 'DIV'));
    // Where each lies, all taken at one scroll position.
    const at = new Map(picked.map((el) => {
      const r = el.getBoundingClientRect();
      return [el, { x: r.left + scrollX, y: r.top + scrollY, w: r.width, h: r.height }];
    }));
    const boxes = [];
    for (const el of picked) {
      el.scrollIntoView({ block: 'center', inline: 'center' });
      await new Promise((r) => requestAnimationFrame(() => r()));
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue;
      const inView = r.top >= -0.5 && r.left >= -0.5 && r.bottom <= innerHeight + 0.5 && r.right <= innerWidth + 0.5;
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      const name = el.id || `${el.tagName.toLowerCase()}.${el.className}:${el.textContent.slice(0, 12)}`;
      boxes.push({
        name,
        press: el.tagName === 'BUTTON' || el.tagName === 'A',
        ...at.get(el),
        // Texts take no presses (the layer over the game lets them through).
        reachable: inView && (!(el.tagName === 'BUTTON' || el.tagName === 'A') || (!!hit && (hit === el || el.contains(hit)))),
      });
    }
    scrollTo(0, 0);
    const overlaps = [];
    for (let i = 0; i < boxes.length; i++) {
      for (let j = i + 1; j < boxes.length; j++) {
        const a = boxes[i];
        const b = boxes[j];
        const ox = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x);
        const oy = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
        if (ox > 1 && oy > 1) overlaps.push(`${a.name} / ${b.name}`);
      }
    }
    return {
      overlaps,
      unreachable: boxes.filter((b) => !b.reachable).map((b) => b.name),
      smallTargets: boxes.filter((b) => b.press && b.h < 44).map((b) => `${b.name} ${b.h}`),
      sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth + 0.5,
      scrollHeight: document.documentElement.scrollHeight,
      count: boxes.length,
    };
  }, scope);
}

// Page zoom on a phone and on a laptop.
const ZOOMS = [
  { name: '390x844 at 150 %', width: 260, height: 563, dpr: 4.5, touch: true },
  { name: '390x844 at 200 %', width: 195, height: 422, dpr: 6, touch: true, shot: 'page-zoom-200-390x844' },
  { name: '360x780 at 150 %', width: 240, height: 520, dpr: 4.5, touch: true },
  { name: '360x780 at 200 %', width: 180, height: 390, dpr: 6, touch: true },
  { name: '1366x768 at 200 %', width: 683, height: 384, dpr: 2, touch: false },
];

function checkLayout(report, what) {
  assert.deepEqual(report.overlaps, [], `nothing overlaps: ${what}`);
  assert.deepEqual(report.unreachable, [], `everything reachable: ${what}`);
  assert.deepEqual(report.smallTargets, [], `targets large enough: ${what}`);
  assert.equal(report.sideways, false, `no sideways scrolling: ${what}`);
  assert.ok(report.count >= 3, what);
}

describe('page zoom', () => {
  for (const zoom of ZOOMS) {
    test(`${zoom.name}: menu, question, message, stop question and level summary`, HANG_GUARD, async () => {
      const game = await openGame(env, {
        viewport: { width: zoom.width, height: zoom.height }, hasTouch: zoom.touch, isMobile: zoom.touch,
        deviceScaleFactor: zoom.dpr,
      });
      const { page } = game;
      const press = (locator) => (zoom.touch ? locator.tap() : locator.click());
      try {
        await waitForScreen(page, 'the menu', onMenu);
        checkLayout(await layoutReport(page), `${zoom.name} menu`);
        await press(page.locator('#start-button'));
        await waitForScreen(page, 'question 1', onQuestion(1));
        await page.waitForTimeout(700);
        const report = await layoutReport(page);
        checkLayout(report, `${zoom.name} question`);
        const q = await shownQuestion(page);
        assert.ok(q.compact, 'the page lays the question out itself');
        if (zoom.shot) await screenshot(page, zoom.shot);
        console.log(`# ${zoom.name}: question ${q.promptHeight.toFixed(1)} px, endings ` +
          `${Math.min(...q.endingHeights).toFixed(1)} px on ${Math.min(...q.targets.map((t) => t.h)).toFixed(1)} px ` +
          `targets (CSS px), page ${report.scrollHeight} px for a ${zoom.height} px screen`);
        // The last ending, scrolled to and pressed, answers.
        await press(page.locator('#play-endings .ending').nth(3));
        let s = await waitForScreen(page, 'the message', (x) => x.toast);
        assert.equal(s.taken.at(-1), 'answer 4');
        await waitForScreen(page, 'question 2', onQuestion(2));
        await press(page.locator('#stop-button'));
        checkLayout(await layoutReport(page, '#stop-dialog'), `${zoom.name} stop question`);
        // The question takes no press in the moment after it shows.
        await page.waitForTimeout(700);
        await press(page.locator('#stop-no'));
        for (let n = 2; n <= 5; n++) {
          await waitForScreen(page, `question ${n}`, onQuestion(n));
          await page.waitForTimeout(700);
          await press(page.locator('#play-endings .ending').first());
          await waitForScreen(page, `message ${n}`, (x) => x.toast);
        }
        s = await waitForScreen(page, 'the level summary', (x) => x.dialog);
        checkLayout(await layoutReport(page, '#dialog'), `${zoom.name} level summary`);
        await press(page.locator('#dialog-secondary'));
        await waitForScreen(page, 'the menu', onMenu);
        await press(page.locator('#guide-button'));
        await waitForScreen(page, 'the guide', (x) => x.dialog && x.dialog.kicker === 'GUIDE');
        checkLayout(await layoutReport(page, '#dialog'), `${zoom.name} guide`);
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
  }
});

describe('the player\'s default font size', () => {
  test('a larger default font makes the page\'s text larger', HANG_GUARD, async () => {
    const sizes = {};
    for (const standard of [16, 24]) {
      const game = await openGame(env, {
        viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3,
      });
      const { page } = game;
      try {
        await useDefaultFont(page, standard);
        await waitForScreen(page, 'the menu', onMenu);
        await page.locator('#start-button').tap();
        await waitForScreen(page, 'question 1', onQuestion(1));
        await page.waitForTimeout(300);
        sizes[standard] = await page.evaluate(() => {
          const px = (sel) => parseFloat(getComputedStyle(document.querySelector(sel)).fontSize);
          return { prompt: px('#play-prompt'), ending: px('.ending'), hud: px('#hud-left p'), stop: px('#stop-button') };
        });
        checkLayout(await layoutReport(page), `default font ${standard} px`);
      } finally {
        await game.close();
      }
    }
    console.log(`# default font 16 -> 24 px: ${JSON.stringify(sizes)}`);
    for (const key of Object.keys(sizes[16])) {
      // 1.5 times, or more than the share of the screen's height the question takes by itself.
      assert.ok(sizes[24][key] / sizes[16][key] >= 1.3, `${key}: ${sizes[16][key]} -> ${sizes[24][key]}`);
    }
  });
});

describe('tablets', () => {
  const TABLETS = [
    { width: 768, height: 1024, upright: true, shot: 'page-tablet-768x1024-question' },
    { width: 810, height: 1080, upright: true },
    { width: 820, height: 1180, upright: true },
    { width: 1024, height: 768, upright: false },
    { width: 1180, height: 820, upright: false },
  ];
  for (const t of TABLETS) {
    test(`${t.width} x ${t.height}: ${t.upright ? 'the page\'s touch layout with large type' : 'the picture'}`, HANG_GUARD, async () => {
      const game = await openGame(env, {
        viewport: { width: t.width, height: t.height }, hasTouch: true, isMobile: true, deviceScaleFactor: 2,
      });
      const { page } = game;
      try {
        await waitForScreen(page, 'the menu', onMenu);
        await page.locator('#start-button').tap();
        await waitForScreen(page, 'question 1', onQuestion(1));
        await page.waitForTimeout(300);
        const q = await shownQuestion(page);
        assert.equal(q.compact, t.upright);
        const endings = Math.min(...q.endingHeights);
        const targets = Math.min(...q.targets.map((x) => x.h));
        const lastBottom = Math.max(...q.targets.map((x) => x.y + x.h));
        if (t.shot) await screenshot(page, t.shot);
        let guideText = null;
        if (t.upright) {
          assert.ok(q.promptHeight >= 28, `the question is ${q.promptHeight} px`);
          assert.ok(endings >= 24, `the endings are ${endings} px`);
          assert.ok(targets >= 56, `the targets are ${targets} px high`);
          assert.ok(lastBottom >= 0.7 * t.height, `the endings reach down to ${lastBottom} of ${t.height}`);
          checkLayout(await layoutReport(page), `${t.width}x${t.height} question`);
          await page.keyboard.press('Escape');
          await waitForScreen(page, 'the menu', onMenu);
          await page.locator('#guide-button').tap();
          await waitForScreen(page, 'the guide', (x) => x.dialog && x.dialog.kicker === 'GUIDE');
          guideText = await page.evaluate(() => parseFloat(getComputedStyle(document.querySelector('#guide li')).fontSize));
          assert.ok(guideText >= 20, `the guide's text is ${guideText} px`);
        } else {
          assert.ok(endings >= 24, `the picture's endings are ${endings} px`);
        }
        console.log(`# ${t.width}x${t.height}: question ${q.promptHeight.toFixed(1)} px, endings ${endings.toFixed(1)} px ` +
          `on ${targets.toFixed(1)} px targets, last ending ends at ${lastBottom.toFixed(0)} px` +
          (guideText ? `, guide text ${guideText} px` : ''));
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
  }
});

// Contrast ratios (WCAG's relative luminance) of what a page layout shows.
function contrastReport(page) {
  return page.evaluate(() => {
    const rgb = (value) => {
      const m = String(value).match(/rgba?\(([^)]+)\)/);
      if (!m) return null;
      const [r, g, b, a = 1] = m[1].split(/[,\s/]+/).filter(Boolean).map(Number);
      return a === 0 ? null : [r, g, b];
    };
    const lum = (c) => {
      const [r, g, b] = c.map((v) => {
        const s = v / 255;
        return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const ratio = (a, b) => {
      const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
      return Math.round(((hi + 0.05) / (lo + 0.05)) * 100) / 100;
    };
    // The colour behind an element: the first ancestor (itself included) with a fill.
    const behind = (el) => {
      for (let e = el; e; e = e.parentElement) {
        const c = rgb(getComputedStyle(e).backgroundColor);
        if (c) return c;
      }
      return [255, 255, 255];
    };
    const ending = document.querySelector('.ending');
    const style = getComputedStyle(ending);
    const endingBg = behind(ending);
    const around = behind(ending.parentElement);
    ending.focus();
    const ring = rgb(getComputedStyle(ending).outlineColor);
    ending.blur();
    const textOf = (el) => ratio(rgb(getComputedStyle(el).color), behind(el));
    return {
      border: Math.min(ratio(rgb(style.borderTopColor), around), ratio(rgb(style.borderTopColor), endingBg)),
      ring: ratio(ring, around),
      texts: {
        prompt: textOf(document.getElementById('play-prompt')),
        ending: textOf(ending.querySelector('.ending-text')),
        number: textOf(ending.querySelector('.ending-number')),
        hud: textOf(document.querySelector('#hud-left p')),
        center: textOf(document.getElementById('hud-center')),
        stop: textOf(document.getElementById('stop-button')),
      },
    };
  });
}

describe('contrast', () => {
  const CASES = [
    { name: 'the default palette', media: null },
    { name: 'prefers-contrast: more', media: { contrast: 'more' } },
    { name: 'forced-colors: active', media: { forcedColors: 'active' } },
  ];
  for (const c of CASES) {
    for (const viewport of [{ width: 390, height: 844 }, { width: 1366, height: 768 }]) {
      test(`${c.name} at ${viewport.width} x ${viewport.height}`, HANG_GUARD, async () => {
        const touch = viewport.width < 800;
        const game = await openGame(env, { viewport, hasTouch: touch, isMobile: touch });
        const { page } = game;
        try {
          if (c.media) await page.emulateMedia(c.media);
          await waitForScreen(page, 'the menu', onMenu);
          await page.click('#start-button');
          await waitForScreen(page, 'question 1', onQuestion(1));
          await page.waitForTimeout(300);
          const compact = await page.evaluate(() => document.documentElement.classList.contains('compact'));
          if (!c.media) {
            // The default keeps the picture where it fits, in the palette as it is.
            assert.equal(compact, touch);
            if (!compact) return;
          }
          assert.ok(compact, 'the page draws the endings itself, in the colours asked for');
          const m = await contrastReport(page);
          console.log(`# contrast, ${c.name} at ${viewport.width}x${viewport.height}: endings' border ${m.border}:1, ` +
            `focus ring ${m.ring}:1, texts ${JSON.stringify(m.texts)}`);
          if (c.media) {
            assert.ok(m.border >= 3, `the endings' border ${m.border}:1`);
            assert.ok(m.ring >= 3, `the focus ring ${m.ring}:1`);
            for (const [k, v] of Object.entries(m.texts)) assert.ok(v >= 7, `${k} text ${v}:1`);
          } else {
            assert.equal(m.border, 2.06, 'the palette\'s own border, unchanged');
          }
          // An ending held under the finger or the mouse shows that it is pressed.
          const ending = page.locator('.ending').nth(2);
          const box = await ending.boundingBox();
          const fill = () => ending.evaluate((el) => getComputedStyle(el).backgroundColor);
          const before = await fill();
          await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
          await page.mouse.down();
          const held = await fill();
          await page.mouse.up();
          assert.notEqual(held, before, 'a pressed ending looks pressed');
          if (viewport.width === 390) await screenshot(page, `page-contrast-${c.media ? Object.values(c.media)[0] : 'default'}`);
          assert.deepEqual(game.problems, []);
        } finally {
          await game.close();
        }
      });
    }
  }
});

describe('the menu', () => {
  for (const viewport of [{ width: 390, height: 844 }, { width: 360, height: 640 }, { width: 1366, height: 768 }]) {
    test(`${viewport.width} x ${viewport.height}: the note "아직 연습 기록이 없습니다" moves no button`, HANG_GUARD, async () => {
      const game = await openGame(env, { viewport });
      const { page } = game;
      const boxes = () => page.evaluate(() => [...document.querySelectorAll('#menu button, #menu a')]
        .map((el) => { const r = el.getBoundingClientRect(); return [el.id, r.x, r.y, r.width, r.height].join(' '); }));
      try {
        await waitForScreen(page, 'the menu', onMenu);
        const before = await boxes();
        const basis = await page.evaluate(() => {
          const s = getComputedStyle(document.getElementById('menu-basis'));
          return { border: s.borderTopStyle, background: s.backgroundColor };
        });
        assert.deepEqual(basis, { border: 'none', background: 'rgba(0, 0, 0, 0)' }, 'the research line is not a box');
        await page.click('#log-open');
        await page.waitForFunction(() => document.getElementById('log-note').textContent.startsWith('아직 연습 기록이 없습니다'));
        assert.deepEqual(await boxes(), before);
        const scrolls = await page.evaluate(() => document.documentElement.scrollHeight > innerHeight + 0.5);
        assert.equal(scrolls, false, 'the menu with its note needs no scrolling');
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
  }
});
