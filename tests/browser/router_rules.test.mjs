// SPDX-License-Identifier: Apache-2.0
// The rules of the page's router and of the game's download, on their own with a
// made-up clock and made-up answers of a server: which keys are the browser's,
// when a press is the second tap of a double tap, and when "다시 시도" can ask
// for the rest of the .wasm alone.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { importPage } from './page_modules.mjs';

const { createRouter, isPlayKey, PRESS_GUARD_MS } = await importPage('js/router.js');
const { createWasmDownload } = await importPage('js/loading.js');

describe('the browser\'s keys', () => {
  test('only the game\'s keys without Ctrl, Alt or Meta are played', () => {
    const cases = [
      [{ key: 'ArrowLeft', code: 'ArrowLeft' }, true],
      [{ key: ' ', code: 'Space' }, true],
      [{ key: 'Enter', code: 'NumpadEnter' }, true],
      [{ key: 'Escape', code: 'Escape' }, true],
      [{ key: 'ㄴ', code: 'KeyS' }, true],            // S on a Korean layout
      [{ key: 'I', code: 'KeyI', shiftKey: true }, true],
      [{ key: 'Tab', code: 'Tab', shiftKey: true }, true],
      [{ key: 'PageDown', code: 'PageDown' }, true],
      [{ key: 'Escape', code: '' }, true],            // no code: by the key's name
      [{ key: 's', code: 'KeyS', ctrlKey: true }, false],
      [{ key: '=', code: 'Equal', ctrlKey: true }, false],
      [{ key: 'ArrowLeft', code: 'ArrowLeft', altKey: true }, false],
      [{ key: 'i', code: 'KeyI', metaKey: true }, false],
      [{ key: 'F5', code: 'F5' }, false],
      [{ key: 'r', code: 'KeyR' }, false],
      [{ key: '1', code: 'Digit1' }, false],
      [{ key: 'Control', code: 'ControlLeft', ctrlKey: true }, false],
    ];
    for (const [event, played] of cases) assert.equal(isPlayKey(event), played, JSON.stringify(event));
  });
});

describe('the press guard of the screen on top', () => {
  // Screens a test opens and closes, top first, on a clock it sets.
  function setUp() {
    let time = 1000;
    const open = { stop: false, dialog: false, loading: true, menu: false };
    let title = '';
    const router = createRouter({ now: () => time });
    router.addLayer({ name: 'stop', isOpen: () => open.stop });
    router.addLayer({ name: 'dialog', isOpen: () => open.dialog, screen: () => title });
    router.addLayer({ name: 'loading', isOpen: () => open.loading, pressable: false });
    router.addLayer({ name: 'menu', isOpen: () => open.menu });
    router.addLayer({ name: 'game', isOpen: () => true });
    return {
      router, open,
      at(ms) { time = ms; },
      title(t) { title = t; },
    };
  }

  test('a change of the screen on top holds presses back for the guard, and only then', () => {
    const s = setUp();
    // The menu after the loading screen: nothing could have been pressed before it.
    s.open.loading = false;
    s.open.menu = true;
    s.router.sync();
    assert.equal(s.router.tooSoon(), false, 'the first menu takes a press at once');
    // A dialog over the menu, then a new dialog in its place, then back to the menu.
    const changes = [
      ['the guide over the menu', () => { s.open.dialog = true; s.title('게임 안내'); }],
      ['another dialog in its place', () => { s.title('단계를 마쳤습니다'); }],
      ['the dialog closed onto the menu', () => { s.open.dialog = false; }],
      ['the stop question', () => { s.open.stop = true; }],
      ['the stop question closed onto the game', () => { s.open.stop = false; s.open.menu = false; }],
    ];
    changes.forEach(([what, change], i) => {
      const changedAt = 10000 * (i + 1);
      s.at(changedAt);
      change();
      s.router.sync();
      for (const [after, soon] of [[0, true], [150, true], [350, true], [PRESS_GUARD_MS - 1, true],
        [PRESS_GUARD_MS, false], [1000, false]]) {
        s.at(changedAt + after);
        assert.equal(s.router.tooSoon(), soon, `${after} ms after ${what}`);
      }
    });
  });

  test('a screen that stays as it is holds nothing back', () => {
    const s = setUp();
    s.open.loading = false;
    s.open.menu = true;
    s.router.sync();
    s.at(5000);
    s.open.dialog = true;
    s.router.sync();
    s.at(5000 + PRESS_GUARD_MS + 1);
    s.router.sync();
    s.router.sync();
    assert.equal(s.router.tooSoon(), false);
  });
});

describe('the router is the one way in', () => {
  // The window the router listens on, and events as the browser hands them over.
  function onWindow() {
    const saved = globalThis.window;
    globalThis.window = new EventTarget();
    return () => { globalThis.window = saved; };
  }
  function send(type, fields = {}) {
    const event = new Event(type, { cancelable: true });
    Object.assign(event, { ctrlKey: false, altKey: false, metaKey: false, repeat: false, ...fields });
    window.dispatchEvent(event);
    return event;
  }

  test('the parts that watch the player hear what the router lets through, and only that', () => {
    const restore = onWindow();
    try {
      let time = 1000;
      const open = { stop: false, dialog: false };
      const router = createRouter({ now: () => time });
      const gameHeard = [];
      router.addLayer({ name: 'stop', modal: true, keepsInput: true, isOpen: () => open.stop, keydown() {} });
      router.addLayer({ name: 'dialog', isOpen: () => open.dialog });
      router.addLayer({ name: 'game', isOpen: () => true, keydown(e) { gameHeard.push(e.code); } });
      const players = [];
      const pointers = [];
      router.onPlayerInput((e) => players.push(e.type + ' ' + (e.code || '')));
      router.watch('pointerdown', (e) => pointers.push(e.type));
      router.listen();
      const cases = [
        ['a game key', () => send('keydown', { key: ' ', code: 'Space' }), ['keydown Space'], 0],
        ['a press', () => send('pointerdown', { clientX: 1, clientY: 1 }), ['pointerdown '], 1],
        ['the browser\'s key', () => send('keydown', { key: '=', code: 'Equal', ctrlKey: true }), [], 0],
        ['a key the stop question keeps', () => { open.stop = true; time += 5000; router.sync(); time += 5000;
          send('keydown', { key: 'Tab', code: 'Tab' }); }, [], 0],
        ['a press too soon after a dialog came', () => { open.stop = false; open.dialog = true; time += 5000;
          router.sync(); send('pointerdown', { clientX: 1, clientY: 1 }); }, [], 1],
        ['a press once she has read it', () => { time += 5000; send('pointerdown', { clientX: 1, clientY: 1 }); },
          ['pointerdown '], 1],
      ];
      for (const [what, act, heard, watched] of cases) {
        players.length = 0;
        pointers.length = 0;
        act();
        assert.deepEqual(players, heard, what);
        assert.equal(pointers.length, watched, `${what}: the pointer's watchers hear every press`);
      }
      assert.deepEqual(gameHeard, ['Space'], 'only the game\'s key reached the game');
    } finally {
      restore();
    }
  });

  test('no other module of the page listens to keys or presses on the window, or looks up an element', async () => {
    const fs = await import('node:fs');
    const path = await import('node:path');
    const { PAGE } = await import('../../cmake/bundle_site.mjs');
    const folder = path.join(PAGE, 'js');
    const input = /(window|document)\.addEventListener\(\s*'(key\w*|pointer\w*|mouse\w*|touch\w*|click|dblclick|contextmenu|wheel)'/;
    const lookup = /getElementById|querySelector(All)?\(\s*'#/;
    for (const name of fs.readdirSync(folder).filter((n) => n.endsWith('.js'))) {
      const source = fs.readFileSync(path.join(folder, name), 'utf8');
      if (name !== 'router.js') assert.doesNotMatch(source, input, `${name} listens to input on its own`);
      if (name !== 'elements.js') assert.doesNotMatch(source, lookup, `${name} looks up an element itself`);
    }
  });
});

describe('the game\'s download, taken up again', () => {
  // A server's answer: `bytes`, then (with `breakAfter`) an error in the middle.
  function answer(status, bytes, headers, breakAfter) {
    let sent = false;
    const body = new ReadableStream({
      pull(controller) {
        if (!sent) {
          sent = true;
          controller.enqueue(new Uint8Array(breakAfter === undefined ? bytes : bytes.slice(0, breakAfter)));
        } else if (breakAfter === undefined) {
          controller.close();
        } else {
          controller.error(new TypeError('network error'));
        }
      },
    });
    return new Response(body, { status, headers });
  }
  const FILE = [1, 2, 3, 4, 5, 6];
  const SENT_AS_IS = { ETag: '"a"', 'Accept-Ranges': 'bytes', 'Content-Length': '6' };

  const cases = [
    { name: 'the rest alone, from a server that sends ranges of the file as it is',
      first: SENT_AS_IS, second: (h) => answer(206, FILE.slice(3), { ETag: '"a"', 'Content-Length': '3' }),
      range: 'bytes=3-' },
    { name: 'the whole file when the server sent it encoded',
      first: { ...SENT_AS_IS, 'Content-Encoding': 'br' }, second: () => answer(200, FILE, SENT_AS_IS), range: undefined },
    { name: 'the whole file when the server sends no ranges',
      first: { ETag: '"a"', 'Content-Length': '6' }, second: () => answer(200, FILE, SENT_AS_IS), range: undefined },
    { name: 'the whole file when the file changed meanwhile (the server answers the range with all of it)',
      first: SENT_AS_IS, second: () => answer(200, FILE, { ...SENT_AS_IS, ETag: '"b"' }), range: 'bytes=3-' },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const asked = [];
      const fetchFn = async (url, init) => {
        asked.push(init.headers);
        return asked.length === 1 ? answer(200, FILE, c.first, 3) : c.second(init.headers);
      };
      const download = createWasmDownload({ fetchFn });
      const progress = [];
      await assert.rejects(download.run('game.wasm', { onBytes: (n) => progress.push(n) }));
      assert.equal(download.received(), 3);
      const bytes = await download.run('game.wasm', { onBytes: (n) => progress.push(n) });
      assert.deepEqual([...bytes], FILE);
      assert.equal(asked[1].Range, c.range);
      if (c.range) assert.equal(asked[1]['If-Range'], '"a"');
    });
  }

  test('an error from the server is a failure, not a file', async () => {
    const download = createWasmDownload({ fetchFn: async () => answer(404, [], {}) });
    await assert.rejects(download.run('game.wasm', { onBytes: () => {} }), /HTTP 404/);
  });
});
