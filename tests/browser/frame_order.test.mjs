// SPDX-License-Identifier: Apache-2.0
// One frame of the browser build as the browser sees it: the game returns to the
// browser once per frame, and never between drawing the canvas and handing the page
// its state, so no paint ever shows a new canvas under the texts of the frame
// before.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startBrowser, openGame, waitForScreen, readScreen, proverbEndings, answerFor } from './harness.mjs';

let env;
before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

// Writes what happens, in order, to window.__frameLog: 'frame' when the game asks
// for its action word (once per frame), 'present' when it puts its picture on the
// canvas, 'state' when it hands the page a state, 'paint' just before the browser
// paints (an animation-frame callback), 'return' for each timer or animation frame
// the game's code asks for while it runs (a return to the browser), 'wake' for a
// timer that the game's script asks for while the game waits (input ending a rest
// early), 'input' when the test presses something.
const WATCH = () => {
  const log = [];
  window.__frameLog = log;
  const stack = () => new Error().stack || '';
  const inWasm = (s) => /wasm-function\[|\.wasm:0x/.test(s);
  const fromGame = () => {
    const s = stack();
    if (!/boramsol\.[0-9a-f]+\.js/.test(s)) return null;
    return inWasm(s) ? 'return' : 'wake';
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...a) {
    log.push('present');
    return put.apply(this, a);
  };
  const timeout = window.setTimeout;
  window.setTimeout = function (...a) {
    const kind = fromGame();
    if (kind) log.push(kind);
    return timeout.apply(this, a);
  };
  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = function (...a) {
    const kind = fromGame();
    if (kind) log.push(kind);
    return raf.apply(this, a);
  };
  for (const kind of ['pointermove', 'pointerdown']) window.addEventListener(kind, () => log.push('input'), true);
  const paint = () => { log.push('paint'); raf.call(window, paint); };
  raf.call(window, paint);
  let ui;
  Object.defineProperty(window, '__pellamGameUi', {
    configurable: true,
    get() { return ui; },
    set(value) {
      if (value && typeof value.setState === 'function') {
        const setState = value.setState;
        const consume = value.consumeAction;
        value.setState = function (...a) { log.push('state'); return setState.apply(this, a); };
        value.consumeAction = function (...a) { log.push('frame'); return consume.apply(this, a); };
      }
      ui = value;
    },
  });
};

test('one return to the browser per frame, none between the canvas and the page state', { timeout: 90000 }, async () => {
  const game = await openGame(env, { initScript: WATCH });
  const { page } = game;
  try {
    await waitForScreen(page, 'the menu', (s) => s.menu && !s.loading);
    await page.evaluate(() => { window.__frameLog.length = 0; });
    await page.click('#start-button');
    let s = await waitForScreen(page, 'a question', (x) => x.hud && x.blocks.length === 5 && !x.toast);
    const endings = proverbEndings();
    for (let n = 0; n < 2; n++) {
      const answer = answerFor(s.blocks[0].text, endings);
      const box = s.blocks.slice(1).find((b) => b.text === answer).box;
      await page.mouse.click(box.x + box.w / 2, box.y + box.h / 2);
      await waitForScreen(page, 'the message', (x) => x.toast);
      s = await waitForScreen(page, 'the next question', (x) => !x.toast && x.hud && x.blocks.length === 5);
    }
    await page.waitForTimeout(300);
    const log = await page.evaluate(() => window.__frameLog.slice());

    // Frame by frame: the events from one 'frame' to the next.
    const frames = [];
    for (const e of log) {
      if (e === 'frame') frames.push([]);
      else if (frames.length) frames[frames.length - 1].push(e);
    }
    assert.ok(frames.length > 60, `${frames.length} frames seen`);
    const full = frames.slice(0, -1);  // the last one may still be running
    const returns = full.map((f) => f.filter((e) => e === 'return').length);
    assert.deepEqual([...new Set(returns)], [1], 'exactly one return to the browser in every frame');
    let together = 0;
    for (const [i, f] of full.entries()) {
      const present = f.indexOf('present');
      const state = f.indexOf('state');
      if (present < 0 || state < 0) continue;
      together++;
      assert.ok(state > present, `frame ${i}: the canvas before the page state`);
      assert.ok(!f.slice(present, state).includes('paint') && !f.slice(present, state).includes('return'),
        `frame ${i}: nothing between the canvas and the page state: ${f.join(' ')}`);
    }
    assert.ok(together >= 4, `${together} frames changed both the canvas and the page`);
    assert.deepEqual(game.problems, []);
  } finally {
    await game.close();
  }
});

// With nothing to count down and no input, the game rests: it runs a few frames a
// second instead of 60, and the first input ends the rest at once (not when it runs
// out); the press that follows is taken in an ordinary frame.
test('at rest the game waits for input, and input wakes it', { timeout: 90000 }, async () => {
  const game = await openGame(env, { initScript: WATCH });
  const { page } = game;
  try {
    await waitForScreen(page, 'the menu', (s) => s.menu && !s.loading);
    await page.waitForTimeout(300);
    await page.evaluate(() => { window.__frameLog.length = 0; });
    await page.waitForTimeout(1500);
    const idle = await page.evaluate(() => window.__frameLog.filter((e) => e === 'frame').length);
    assert.ok(idle >= 2 && idle <= 20, `${idle} frames in 1.5 s at rest on the menu`);

    await page.evaluate(() => { window.__frameLog.length = 0; });
    await page.click('#start-button');
    await waitForScreen(page, 'a question', (x) => x.hud && x.blocks.length === 5 && !x.toast);
    const log = await page.evaluate(() => window.__frameLog.slice());
    const input = log.indexOf('input');
    assert.ok(input >= 0, 'the pointer was seen');
    const next = log.indexOf('frame', input);
    assert.ok(next > input, 'a frame came after the pointer moved');
    assert.ok(log.slice(input, next).includes('wake'), `the input ended the rest: ${log.slice(input, next + 1).join(' ')}`);
    assert.deepEqual(game.problems, []);
  } finally {
    await game.close();
  }
});
