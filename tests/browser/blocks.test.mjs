// SPDX-License-Identifier: Apache-2.0
// The page knows the game's content blocks, dialogs and screens by one rule
// (web/page/js/blocks.js). First the rule on small made-up states; then on every
// state object the real game hands over while it is played through its screens
// (the menu, the guide, questions, "천천히 배우기"'s waiting message with its marks,
// the level summary): a block of a shape the rule does not know fails here, before
// it silently breaks the phone's layout.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { importPage } from './page_modules.mjs';
import {
  startBrowser, openGame, waitForScreen, onMenu, onQuestion, proverbEndings, answerFor, QUESTIONS, READ_FIRST_MS,
} from './harness.mjs';

const ending = (text) => ({ x: 0, y: 0, w: 600, h: 120, text, fontSize: 49, fontWeight: 800, color: '#36322c',
  paddingX: 14, paddingY: 8, lineHeight: 1.15 });
const prompt = (text) => ({ x: 0, y: 0, w: 1200, h: 200, text, fontSize: 60, fontWeight: 700, color: '#36322c',
  paddingX: 16, paddingY: 10, lineHeight: 1.25 });
const mark = (text) => ({ x: 0, y: 0, w: 200, h: 90, text, fontSize: 34, fontWeight: 800, color: '#ffffff',
  paddingX: 8, paddingY: 4, lineHeight: 1.15 });

const { block_kind, game_in_play, is_guide_dialog, is_level_summary, question_of } = await importPage('js/blocks.js');

describe('the rule', () => {
  test('each block the game writes has its kind; any other shape is unknown', () => {
    const cases = [
      [ending('a'), 'ending'],
      [prompt('a'), 'text'],
      [mark('정답'), 'mark'],
      // A change of the game's padding is a new shape, not a guess.
      [{ ...ending('a'), paddingX: 15 }, 'unknown'],
      [{ ...prompt('a'), paddingY: 8 }, 'unknown'],
      [{ ...ending('a'), paddingX: '14' }, 'unknown'],
      [{ text: 'a' }, 'unknown'],
      [null, 'unknown'],
      ['ending', 'unknown'],
      [[ending('a')], 'unknown'],
    ];
    for (const [block, kind] of cases) assert.equal(block_kind(block), kind, JSON.stringify(block));
  });

  test('the question is the first text and the endings in order; marks and unknown blocks are neither', () => {
    const state = {
      hudVisible: true,
      contentBlocks: [prompt('가는 말이 고와야 …'), ending('오는 말이 곱다'), mark('정답'), ending('둘'),
        prompt('a later text'), { paddingX: 15, text: 'odd' }, null, ending('셋')],
    };
    assert.deepEqual(question_of(state), { prompt: '가는 말이 고와야 …', endings: ['오는 말이 곱다', '둘', '셋'] });
    for (const odd of [{}, { contentBlocks: 'x' }, { contentBlocks: [null, 3] }, null]) {
      assert.deepEqual(question_of(odd), { prompt: '', endings: [] });
    }
  });

  test('the guide, the level summary and a game in play', () => {
    const summary = { modalVisible: true, primaryAction: 'next', secondaryAction: 'menu' };
    const cases = [
      // [state, guide, summary, in play]
      [{ modalVisible: true, modalKicker: 'GUIDE' }, true, false, false],
      [{ modalVisible: false, modalKicker: 'GUIDE' }, false, false, false],
      [summary, false, true, true],
      [{ ...summary, secondaryAction: '' }, false, false, false],
      [{ hudVisible: true }, false, false, true],
      [{ menuVisible: true }, false, false, false],
      [null, false, false, false],
    ];
    for (const [state, guide, isSummary, inPlay] of cases) {
      const what = JSON.stringify(state);
      assert.equal(is_guide_dialog(state), guide, what);
      assert.equal(is_level_summary(state), isSummary, what);
      assert.equal(game_in_play(state), inPlay, what);
    }
  });
});

// Keeps every distinct state object the game hands the page, from its first frame.
function recordStates() {
  const seen = new Set();
  window.__states = [];
  let ui;
  Object.defineProperty(window, '__pellamGameUi', {
    configurable: true,
    get: () => ui,
    set(value) {
      const show = value.setState;
      value.setState = (json) => {
        if (!seen.has(json) && window.__states.length < 20000) {
          seen.add(json);
          window.__states.push(json);
        }
        show(json);
      };
      ui = value;
    },
  });
}

describe('the real game\'s states', () => {
  let env;
  before(async () => { env = await startBrowser(); });
  after(async () => { if (env) await env.close(); });

  test('played through its screens, every block is of a known kind and the rule finds each question', { timeout: 120000 },
    async () => {
      const game = await openGame(env, { initScript: recordStates });
      const { page } = game;
      try {
        await waitForScreen(page, 'the menu', onMenu);
        await page.locator('#guide-button').click();
        await waitForScreen(page, 'the guide', (s) => s.dialog && s.dialog.guide);
        await page.locator('#dialog-primary').click();
        await waitForScreen(page, 'the menu', onMenu);
        // "천천히 배우기": every answer waits, with its marks on the endings.
        await page.locator('#gentle-button').click();
        await page.locator('#start-button').click();
        for (let n = 1; n <= QUESTIONS; n++) {
          await waitForScreen(page, `question ${n}`, onQuestion(n));
          await page.keyboard.press('Space');
          await page.locator('#answer-next').waitFor({ state: 'visible' });
          // Read first, as a player does: a press at once is taken for a double tap.
          await page.waitForTimeout(READ_FIRST_MS);
          await page.keyboard.press('Enter');
        }
        await waitForScreen(page, 'the level summary', (s) => s.dialog && s.dialog.secondary);

        const states = (await page.evaluate(() => window.__states)).map((json) => JSON.parse(json));
        const kinds = new Set();
        const unknown = [];
        for (const state of states) {
          for (const block of state.contentBlocks) {
            const kind = block_kind(block);
            kinds.add(kind);
            if (kind === 'unknown') unknown.push(block);
          }
        }
        assert.deepEqual(unknown, [], 'blocks of a shape the page does not know');
        assert.deepEqual([...kinds].sort(), ['ending', 'mark', 'text']);

        // Each question the game showed is found whole: its first half is a proverb
        // of the bank, with four endings of which one completes it.
        const bank = proverbEndings();
        const questions = states.filter((s) => s.hudVisible && !s.toastText);
        assert.ok(questions.length >= QUESTIONS);
        for (const state of questions) {
          const question = question_of(state);
          assert.equal(question.endings.length, 4, JSON.stringify(state.contentBlocks));
          assert.ok(question.endings.includes(answerFor(question.prompt, bank)), question.prompt);
        }
        assert.ok(states.some(is_guide_dialog), 'the guide');
        assert.ok(states.some(is_level_summary), 'the level summary');
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
});
