// SPDX-License-Identifier: Apache-2.0
// The page's words where she reads them: on a touch screen's layout the dialogs speak
// of what she can press rather than of keys, without the English kickers, and the
// game's end praises her; the picture's layout keeps the game's own texts. The report
// she sends reads on a phone: its cards hold their values, its words stay whole and
// it names no file of the game's.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, openGame, waitForScreen, onMenu, onQuestion, pollUntil, screenshot, QUESTIONS,
} from './harness.mjs';
import { watchForGameEnd, showGameEnd } from './game_end.mjs';
import { FILE_NAME, HEADER } from './log_helpers.mjs';
import { brokenWords } from './word_check.mjs';

const HANG_GUARD = { timeout: 120000 };
const KEY_WORDS = /스페이스|방향키|Esc|ESC/;
let env;

before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

function readDialog(page) {
  return page.evaluate(() => {
    const shown = (el) => !!el && !el.hidden && el.getClientRects().length > 0;
    const $ = (id) => document.getElementById(id);
    return {
      kicker: shown($('dialog-kicker')) ? $('dialog-kicker').textContent : null,
      body: $('dialog-body').textContent,
      praise: shown($('dialog-praise')) ? $('dialog-praise').textContent : null,
      guide: shown($('guide')) ? $('guide').innerText : null,
    };
  });
}

describe('the dialogs\' words by layout', () => {
  const CASES = [
    { name: '390x844 with touch', viewport: { width: 390, height: 844 }, touch: true },
    { name: '768x1024 with touch', viewport: { width: 768, height: 1024 }, touch: true },
    { name: '1440x900 with a mouse', viewport: { width: 1440, height: 900 }, touch: false },
  ];
  for (const c of CASES) {
    test(`${c.name}: ${c.touch ? 'touch words, no kickers, praise at the end' : 'the game\'s own texts'}`, HANG_GUARD, async () => {
      const game = await openGame(env, { viewport: c.viewport, hasTouch: c.touch, isMobile: c.touch, deviceScaleFactor: 2 });
      const { page } = game;
      const press = (sel) => (c.touch ? page.locator(sel).tap() : page.locator(sel).click());
      try {
        await waitForScreen(page, 'the menu', onMenu, 60000);
        await watchForGameEnd(page);
        await press('#guide-button');
        await waitForScreen(page, 'the guide', (s) => s.dialog && s.dialog.kicker === 'GUIDE');
        const guide = await readDialog(page);
        await press('#dialog-primary');
        await waitForScreen(page, 'the menu', onMenu);
        await press('#start-button');
        for (let n = 1; n <= QUESTIONS; n++) {
          await waitForScreen(page, `question ${n}`, onQuestion(n));
          await page.keyboard.press('Space');
          await waitForScreen(page, `message ${n}`, (s) => s.toast, 10000, { readFirst: false });
        }
        await waitForScreen(page, 'the level summary', (s) => s.dialog);
        const level = await readDialog(page);
        await showGameEnd(page);
        await waitForScreen(page, 'the game\'s end', (s) => s.dialog && s.dialog.kicker === 'COMPLETE');
        const end = await readDialog(page);
        await screenshot(page, `words-game-end-${c.viewport.width}x${c.viewport.height}`);
        if (c.touch) {
          assert.deepEqual([guide.kicker, level.kicker, end.kicker], [null, null, null], 'no English kickers');
          assert.equal(guide.body, '메인으로 돌아가기 단추를 누르면 빠져나올 수 있습니다.');
          assert.equal(level.body, '다음 단계 단추를 누르면 계속 진행할 수 있습니다.');
          assert.ok(!KEY_WORDS.test(guide.guide), guide.guide);
          assert.match(guide.guide, /손가락으로 눌러서 고르시면 됩니다/);
          assert.equal(end.praise, '끝까지 다 하셨습니다. 정말 잘하셨습니다!');
        } else {
          assert.deepEqual([guide.kicker, level.kicker, end.kicker], ['GUIDE', 'ROUND CLEAR', 'COMPLETE']);
          assert.equal(guide.body, '메인으로 돌아가기 버튼이나 Esc 키로 빠져나올 수 있습니다.');
          assert.equal(level.body, '다음 단계 버튼이나 스페이스바로 계속 진행할 수 있습니다.');
          assert.match(guide.guide, /방향키로 옮기고 스페이스로 고를 수도 있습니다/);
          assert.equal(end.praise, null);
        }
        assert.equal(end.body, '메인으로 돌아가면 다시 처음부터 시작할 수 있습니다.');
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
  }
});

// A long practice (over 547 hours in two games) and a line the reader
// skips.
const LOG = HEADER + '\r\n' +
  'kelvory_28_boramsol,completed,2026-11-30T09:00:00,2026-12-22T20:55:00,1972500,ko,20,870,130,0,0,870\r\n' +
  'kelvory_28_boramsol,stopped,2026-12-02T10:01:00,2026-12-02T10:03:30,150,ko,1,5,0,0,0,5\r\n' +
  'not a row\r\n';

describe('the report she sends, on a phone', () => {
  test('390 x 844: its cards hold their values, words whole, no file of the game named', HANG_GUARD, async () => {
    const game = await openGame(env, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', onMenu, 60000);
      await page.evaluate(([name, t]) => window.Module.FS.writeFile(`/session_logs/${name}`, t), [FILE_NAME, LOG]);
      const html = await page.evaluate(() => {
        const m = window.Module;
        const at = m._boramsol_practice_report_html();
        try { return m.UTF8ToString(at); } finally { m._free(at); }
      });
      assert.match(html, /547시간 \d+분/, 'the time practised');
      assert.ok(!/kelvory|session_logs|\.csv/.test(html), 'no file of the game named');
      assert.ok(html.includes('건너뛰었습니다'), 'the skipped line still said');
      // Read as the family opens it: a file of its own, on a phone.
      const reader = await env.browser.newPage({ viewport: { width: 390, height: 844 }, isMobile: true, deviceScaleFactor: 2 });
      await reader.setContent(html);
      const cards = await reader.evaluate(() => [...document.querySelectorAll('.card')].map((card) => {
        const c = card.getBoundingClientRect();
        return [...card.querySelectorAll('span')].map((s) => {
          const r = s.getBoundingClientRect();
          return { text: s.textContent, inside: r.left >= c.left - 0.5 && r.right <= c.right + 0.5 && s.scrollWidth <= s.clientWidth + 0.5 };
        });
      }).flat());
      await screenshot(reader, 'report-sent-390x844');
      assert.deepEqual(cards.filter((x) => !x.inside).map((x) => x.text), [], 'every card holds its words');
      assert.deepEqual(await brokenWords(reader), []);
      assert.equal(await reader.evaluate(() => document.documentElement.scrollWidth <= innerWidth), true, 'no sideways scrolling');
      await reader.context().close();
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });
});
