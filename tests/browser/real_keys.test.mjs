// SPDX-License-Identifier: Apache-2.0
// The browser's own keys, pressed for real: a headful Chromium and Firefox in a
// virtual X screen, the keys and the wheel sent by xdotool through the X server as a
// keyboard and a mouse would (not the driver's synthetic events, which a page's
// cancelling does not stop in the same way). On the menu and during a question, her
// zoom (Ctrl + + / = / −, Ctrl + wheel), reload (F5, Ctrl+R) and Back (Alt+←) keep
// their ordinary meaning, and after a download the keys come back to the game: the
// drivers only read what the page shows.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFile, spawn } from 'node:child_process';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { siteFolder, chromiumPath, findOnPath, CHROMIUM_ARGS, READ_FIRST_MS } from './harness.mjs';
import { startServer } from './serve.mjs';
import { startXvfb, startEngine, engineMissing, FIREFOX } from './engines.mjs';
import { FILE_NAME, HEADER } from './log_helpers.mjs';

const HANG_GUARD = { timeout: 90000 };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function missing(engine) {
  if (!fs.existsSync(path.join(siteFolder(), 'index.html'))) return `no browser build in ${siteFolder()}`;
  for (const tool of ['Xvfb', 'xdotool', 'openbox']) if (!findOnPath(tool)) return `${tool} is missing (scripts/bootstrap.sh --test)`;
  if (engine === 'firefox' && !fs.existsSync(FIREFOX)) return `${FIREFOX} is missing`;
  if (engine === 'webkit') return engineMissing('webkit');
  return '';
}

// What the page shows, read in the page.
function pageNow() {
  const $ = (id) => document.getElementById(id);
  const shown = (el) => !!el && !el.hidden && el.getClientRects().length > 0;
  const overlay = $('overlay');
  const nav = performance.getEntriesByType('navigation')[0];
  return {
    url: location.href,
    width: window.innerWidth,
    ratio: window.devicePixelRatio,
    marked: !!window.__notReloaded,
    navigation: nav ? nav.type : '',
    menu: !!overlay && shown($('menu')) && !overlay.classList.contains('starting') && !shown($('hud')),
    question: !!overlay && shown($('hud')) && !shown($('veil')) && !shown($('toast')),
    active: document.activeElement ? document.activeElement.id || document.activeElement.tagName : '',
    stopAsk: shown($('stop-veil')),
    hasFocus: document.hasFocus(),
  };
}

async function untilPage(tab, what, check, timeout = 10000) {
  const end = Date.now() + timeout;
  let now;
  for (;;) {
    try {
      now = await tab.run(pageNow);
      if (check(now)) return now;
    } catch (err) {
      now = { error: String(err.message || err) };  // between two documents
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(now)}`);
    await sleep(50);
  }
}

// ---- The browsers, headful on the virtual screen.

async function headfulChromium(display, url) {
  const browser = await chromium.launch({
    executablePath: chromiumPath(), headless: false, env: { ...process.env, DISPLAY: display },
    args: [...CHROMIUM_ARGS.filter((a) => a !== '--headless'), '--window-position=0,0', '--window-size=1280,900'],
  });
  const context = await browser.newContext({ viewport: null, locale: 'ko-KR' });
  const page = await context.newPage();
  await page.goto('about:blank');
  await page.goto(url);
  return {
    run: (fn, arg) => page.evaluate(fn, arg),
    click: (selector) => page.click(selector),
    close: () => browser.close(),
  };
}

async function headfulFirefox(display, url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-firefox-keys-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: FIREFOX, headless: false, userDataDir: profile,
    env: { ...process.env, DISPLAY: display }, defaultViewport: null,
    args: ['--width=1280', '--height=900'],
    // Only where a download lands; how Firefox shows it (its panel) stays its own.
    extraPrefsFirefox: { 'intl.accept_languages': 'ko-KR, ko', 'browser.download.dir': profile,
      'browser.download.folderList': 2 },
  });
  const [page] = await browser.pages();
  await page.goto('about:blank');
  await page.goto(url);
  return {
    run: (fn, arg) => page.evaluate(fn, arg),
    click: (selector) => page.click(selector),
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// MiniBrowser under WebKitWebDriver, which shows it on a virtual screen of its own
// and serves the site itself.
async function headfulWebkit() {
  const engine = await startEngine('webkit');
  const tab = await engine.open({ width: 1280, height: 860 });
  await tab.goto('about:blank');
  await tab.goto(engine.site.baseUrl);
  return { ...tab, display: engine.display, url: engine.site.baseUrl, close: () => engine.close() };
}

// ---- The X side: the window found by a title of the test's own, then real input.

function xdo(display, args) {
  return new Promise((resolve, reject) => {
    execFile('xdotool', args, { env: { ...process.env, DISPLAY: display }, timeout: 15000 }, (err, stdout) => {
      if (err) reject(new Error(`xdotool ${args.join(' ')}: ${err.message}`));
      else resolve(stdout.trim());
    });
  });
}

async function windowOf(display, tab) {
  const title = `keys-${process.pid}-${Date.now()}`;
  await tab.run((t) => { document.title = t; }, title);
  for (let i = 0; i < 100; i++) {
    const found = await xdo(display, ['search', '--onlyvisible', '--name', title]).catch(() => '');
    if (found) return found.split('\n')[0];
    await sleep(100);
  }
  throw new Error('the browser\'s window was not found on the virtual screen');
}

function keysFor(display, tab, wid) {
  async function pointAt(x, y) {
    const at = await tab.run(() => ({ x: window.mozInnerScreenX ?? (window.screenX + (window.outerWidth - window.innerWidth) / 2),
      y: window.mozInnerScreenY ?? (window.screenY + window.outerHeight - window.innerHeight) }));
    await xdo(display, ['windowactivate', '--sync', wid]).catch(() => {});
    return ['mousemove', String(Math.round(at.x + x)), String(Math.round(at.y + y))];
  }
  return {
    async key(...names) {
      await xdo(display, ['windowactivate', '--sync', wid]).catch(() => xdo(display, ['windowfocus', '--sync', wid]));
      await xdo(display, ['key', '--clearmodifiers', '--delay', '60', ...names]);
    },
    // Ctrl held and the wheel turned up over a point of the page (x, y: of the viewport).
    async ctrlWheel(x, y) {
      await xdo(display, [...await pointAt(x, y), 'keydown', 'ctrl', 'click', '4', 'keyup', 'ctrl']);
    },
    // A click on a point of the page, as she would give it the keys (a new Firefox
    // window leaves them in its address bar).
    async click(x, y) {
      await xdo(display, [...await pointAt(x, y), 'click', '1']);
    },
  };
}

// ---- The cases, the same in each engine.

const ENGINES = { chromium: headfulChromium, firefox: headfulFirefox, webkit: headfulWebkit };

for (const [name, launch] of Object.entries(ENGINES)) {
  const skip = missing(name);
  describe(`the browser's keys, real, in headful ${name}`, { skip: skip || false, ...HANG_GUARD }, () => {
    let x;
    let wm;
    let server;
    let tab;
    let input;
    let fullWidth;
    let gameUrl;  // the game's address, after about:blank in the tab's history

    before(async () => {
      if (name === 'webkit') {
        tab = await launch();
        x = { display: tab.display, stop() {} };
        gameUrl = tab.url;
      } else {
        x = await startXvfb();
        wm = spawn('openbox', [], { env: { ...process.env, DISPLAY: x.display }, stdio: 'ignore' });
        server = startServer(siteFolder(), 0);
        await new Promise((resolve, reject) => { server.once('listening', resolve); server.once('error', reject); });
        gameUrl = `http://127.0.0.1:${server.address().port}/`;
        tab = await launch(x.display, gameUrl);
      }
      await untilPage(tab, 'the menu', (s) => s.menu, 30000);
      input = keysFor(x.display, tab, await windowOf(x.display, tab));
      await input.click(4, 4);
      fullWidth = (await tab.run(pageNow)).width;
      const s = await tab.run(pageNow);
      assert.ok(s.menu && s.hasFocus, `the menu has the keys: ${JSON.stringify(s)}`);
    });

    after(async () => {
      if (tab) await tab.close().catch(() => {});
      if (server) await new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); });
      if (wm) wm.kill();
      if (x) x.stop();
    });

    // Zoomed in, the page has fewer CSS pixels across; back at 100 % it has them all.
    async function zoomsAndBack(where, press) {
      await press();
      const zoomed = await untilPage(tab, `zoom in by ${where}`, (s) => s.width < fullWidth, 5000);
      // WebKitGTK zooms the page's CSS pixels without telling devicePixelRatio.
      assert.ok(zoomed.ratio > 1 || name === 'webkit', `${where}: devicePixelRatio ${zoomed.ratio}`);
      await input.key('ctrl+0');
      await untilPage(tab, 'zoom back at 100 %', (s) => s.width === fullWidth, 5000);
    }

    async function reloads(key, back) {
      await tab.run(() => { window.__notReloaded = true; });
      await input.key(key);
      const s = await untilPage(tab, `a reload by ${key}`, (p) => !p.marked && p.navigation === 'reload' && p.menu, 30000);
      assert.equal(s.width, fullWidth);
      // A new document: the window's title is the game's again.
      input = keysFor(x.display, tab, await windowOf(x.display, tab));
      if (back) await back();
    }

    async function toQuestion() {
      await untilPage(tab, 'the menu', (s) => s.menu, 30000);
      await sleep(READ_FIRST_MS);
      await tab.click('#start-button');
      await untilPage(tab, 'a question', (s) => s.question);
      await sleep(READ_FIRST_MS);
    }

    if (name === 'webkit') {
      // MiniBrowser's own keys, on the menu. Not yet here: Ctrl + wheel (no zoom
      // seen) and a game started under WebDriver beside xdotool's input.
      test('zoom by Ctrl + + / − / 0 and reload by F5 on the menu', async () => {
        await zoomsAndBack('the menu, Ctrl + +', () => input.key('ctrl+plus'));
        await input.key('ctrl+minus');
        await untilPage(tab, 'zoom out by Ctrl + −', (s) => s.width > fullWidth, 5000);
        await input.key('ctrl+0');
        await untilPage(tab, 'zoom back at 100 %', (s) => s.width === fullWidth, 5000);
        await reloads('F5');
      });
      return;
    }

    for (const where of ['the menu', 'a question']) {
      test(`zoom by Ctrl + + / = / − and Ctrl + wheel on ${where}`, async () => {
        if (where === 'a question') await toQuestion();
        await zoomsAndBack(`${where}, Ctrl + +`, () => input.key('ctrl+plus'));
        await zoomsAndBack(`${where}, Ctrl + =`, () => input.key('ctrl+equal'));
        // Out, then the same step in again, lands at 100 %.
        await input.key('ctrl+minus');
        await untilPage(tab, 'zoom out by Ctrl + −', (s) => s.width > fullWidth, 5000);
        await input.key('ctrl+equal');
        await untilPage(tab, 'zoom back by Ctrl + =', (s) => s.width === fullWidth, 5000);
        // Over the middle of the page: the game's canvas during a question.
        await zoomsAndBack(`${where}, Ctrl + wheel`, () => input.ctrlWheel(640, 450));
        const s = await tab.run(pageNow);
        assert.equal(where === 'the menu' ? s.menu : s.question, true, `still on ${where}: ${JSON.stringify(s)}`);
        if (where === 'a question') {
          // The game's own key still works: Escape leaves the game.
          await input.key('Escape');
          await untilPage(tab, 'the menu after Escape', (p) => p.menu);
        }
      });
    }

    test('Alt+← during a question asks before leaving; on the menu it goes back', async () => {
      await toQuestion();
      await input.key('alt+Left');
      await untilPage(tab, 'the stop question', (s) => s.stopAsk && s.url === gameUrl);
      await sleep(READ_FIRST_MS);
      await tab.click('#stop-yes');
      await untilPage(tab, 'the menu', (s) => s.menu && !s.stopAsk, 15000);
      await input.key('alt+Left');
      await untilPage(tab, 'the page before the game', (s) => s.url === 'about:blank');
    });

    test('F5 and Ctrl+R reload the menu and a question', async () => {
      // Forward, by Alt+→, to the game the last case went back from.
      await input.key('alt+Right');
      await untilPage(tab, 'the game again', (s) => s.url === gameUrl && s.menu, 30000);
      input = keysFor(x.display, tab, await windowOf(x.display, tab));
      await reloads('F5');
      await reloads('ctrl+r', toQuestion);
      await reloads('F5');
      // Reloaded during a game, the next game's Back still asks.
      await toQuestion();
      await input.key('alt+Left');
      await untilPage(tab, 'the stop question after a reload', (s) => s.stopAsk && s.url === gameUrl);
      // Escape keeps playing; a second Escape, in the game, leaves it for the menu.
      await sleep(READ_FIRST_MS);
      await input.key('Escape');
      await untilPage(tab, 'the question again', (s) => s.question && !s.stopAsk);
      await sleep(READ_FIRST_MS);
      await input.key('Escape');
    });

    // After a download the keys are the game's: Space starts a game and never
    // downloads again from the button pressed.
    test('after "연습 기록 내려받기" by a real click, Space plays', async () => {
      await untilPage(tab, 'the menu', (s) => s.menu, 30000);
      await tab.run(([name, text]) => window.Module.FS.writeFile(`/session_logs/${name}`, text), [FILE_NAME,
        `${HEADER}\r\nkelvory_28_boramsol,stopped,2024-01-01T10:00:00,2024-01-01T10:05:00,300,ko,0,4,1,0,0,4\r\n`]);
      await sleep(READ_FIRST_MS);
      const box = await tab.run(() => {
        const r = document.getElementById('log-download').getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
      });
      await input.click(box.x, box.y);
      // Firefox's downloads panel opens over the page and keeps the keyboard (the
      // page cannot take it: document.hasFocus() is false and window.focus() does
      // nothing) until she closes it, by Escape here; then the keys are the game's.
      // Chromium's download bubble leaves them with the page.
      await sleep(1000);
      if (!(await tab.run(pageNow)).hasFocus) await input.key('Escape');
      const after = await untilPage(tab, 'the keys back on the game', (s) => s.hasFocus && s.active === 'canvas', 10000);
      assert.equal(after.menu, true);
      await sleep(READ_FIRST_MS);
      await input.key('space');
      await untilPage(tab, 'a question, started by Space', (s) => s.question);
      await sleep(READ_FIRST_MS);
      await input.key('Escape');
      await untilPage(tab, 'the menu', (s) => s.menu);
    });

    // "보내기" with no share sheet (a computer) downloads the report: when the page has
    // the keys again they are on the view's own button, and Space goes back to the menu.
    test('after "보내기" by a real click, the keys are the record view\'s', async () => {
      await untilPage(tab, 'the menu', (s) => s.menu, 30000);
      await sleep(READ_FIRST_MS);
      await tab.click('#log-open');
      await untilPage(tab, 'the record view', (s) => s.active === 'log-back', 10000);
      await sleep(READ_FIRST_MS);
      const box = await tab.run(() => {
        const r = document.getElementById('log-share').getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
      });
      await input.click(box.x, box.y);
      await sleep(1000);
      if (!(await tab.run(pageNow)).hasFocus) await input.key('Escape');
      await untilPage(tab, 'the keys on the view\'s button', (s) => s.hasFocus && s.active === 'log-back', 10000);
      await sleep(READ_FIRST_MS);
      await input.key('space');
      await untilPage(tab, 'the menu, by Space on the view\'s button', (s) => s.menu);
    });
  });
}
