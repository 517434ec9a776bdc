// SPDX-License-Identifier: Apache-2.0
// One way to drive the page in each engine the players use: Chromium (Playwright),
// Firefox (WebDriver BiDi through Puppeteer) and WebKit (WebKitGTK's MiniBrowser
// through WebKitWebDriver, over W3C WebDriver). The game's tests in
// engines_core.mjs see only the small tab object below, so every engine plays the
// same cases.
//
//   const engine = await startEngine('firefox');
//   const tab = await engine.open({ width, height, init });   // a new tab on the game
//                                      (init: run before the page's scripts; not in WebKit)
//   await tab.run((arg) => ..., arg)   // a function run in the page, its result
//   await tab.click('#start-button')   // a real click in the middle of an element
//   await tab.clickAt(x, y)            // a real click at a point of the viewport
//   await tab.press('Space')           // a real key press
//   await tab.goto(url), tab.reload(), tab.front(), tab.close()
//   await engine.restart()             // the browser quit and started on its profile
//   engine.site.stop(), engine.site.start()   // the network gone and back
//
// Environment: FIREFOX (default /usr/bin/firefox-esr), WEBKIT_WEBDRIVER (default
// WebKitWebDriver on PATH), MINIBROWSER (default WebKitGTK 4.1's MiniBrowser).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import net from 'node:net';
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { siteFolder, chromiumPath, findOnPath, CHROMIUM_ARGS, GAME_WIDTH, GAME_HEIGHT } from './harness.mjs';
import { startServer } from './serve.mjs';

export const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
export const WEBKIT_WEBDRIVER = process.env.WEBKIT_WEBDRIVER || findOnPath('WebKitWebDriver') || '/usr/bin/WebKitWebDriver';
export function miniBrowser() {
  if (process.env.MINIBROWSER) return process.env.MINIBROWSER;
  for (const version of ['4.1', '4.0', '6.0']) {
    const candidate = `/usr/lib/x86_64-linux-gnu/webkit2gtk-${version}/MiniBrowser`;
    if (fs.existsSync(candidate)) return candidate;
  }
  return null;
}

// What is missing to run an engine, or '' when it can run.
export function engineMissing(name) {
  const site = siteFolder();
  if (!fs.existsSync(path.join(site, 'index.html'))) return `no browser build in ${site}`;
  if (name === 'firefox' && !fs.existsSync(FIREFOX)) return `${FIREFOX} is missing (apt-get install firefox-esr)`;
  if (name === 'webkit') {
    if (!fs.existsSync(WEBKIT_WEBDRIVER)) return 'WebKitWebDriver is missing (apt-get install webkit2gtk-driver)';
    if (!miniBrowser()) return 'MiniBrowser is missing (apt-get install webkit2gtk-driver)';
    if (!findOnPath('Xvfb')) return 'Xvfb is missing (apt-get install xvfb)';
  }
  return '';
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The site on a port of its own that stays the same when the server stops and starts
// again, so that the origin (and everything the browser keeps for it) stays too.
async function startSite() {
  const root = siteFolder();
  let server = null;
  let port = 0;
  const sockets = new Set();
  const site = {
    async start() {
      server = startServer(root, port);
      server.on('connection', (socket) => {
        sockets.add(socket);
        socket.on('close', () => sockets.delete(socket));
      });
      await new Promise((resolve, reject) => {
        server.once('listening', resolve);
        server.once('error', reject);
      });
      port = server.address().port;
      site.baseUrl = `http://127.0.0.1:${port}/`;
    },
    async stop() {
      if (!server) return;
      const closing = new Promise((resolve) => server.close(resolve));
      for (const socket of sockets) socket.destroy();
      await closing;
      server = null;
    },
  };
  await site.start();
  return site;
}

// A second site on another origin, for leaving the game for "another site".
export async function startOtherSite() {
  const http = await import('node:http');
  const server = http.createServer((req, res) => {
    res.setHeader('content-type', 'text/html; charset=utf-8');
    res.end('<!doctype html><title>other</title><p>another site</p>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  // localhost, not 127.0.0.1: another origin (another site) for the browser.
  return {
    url: `http://localhost:${server.address().port}/`,
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}

// ---- Chromium, through Playwright (the rest of the suite's browser).

async function chromiumEngine(site) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-chromium-'));
  let context = null;
  const launch = async () => {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS, locale: 'ko-KR',
      viewport: { width: GAME_WIDTH, height: GAME_HEIGHT }, acceptDownloads: true,
    });
    for (const page of context.pages()) await page.close();
  };
  await launch();
  const wrap = (page) => ({
    run: (fn, arg) => page.evaluate(fn, arg),
    click: (selector) => page.click(selector),
    clickAt: (x, y) => page.mouse.click(x, y),
    press: (key) => page.keyboard.press(key),
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    front: () => page.bringToFront(),
    close: () => page.close({ runBeforeUnload: true }),
  });
  return {
    name: 'chromium',
    version: () => context.browser()?.version() ?? '',
    async open({ width = GAME_WIDTH, height = GAME_HEIGHT, init } = {}) {
      const page = await context.newPage();
      await page.setViewportSize({ width, height });
      if (init) await page.addInitScript(...[init].flat());
      await page.goto(site.baseUrl);
      return wrap(page);
    },
    async restart() {
      await context.close();
      await launch();
    },
    canRestart: true,
    narrowestWidth: 0,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// ---- Firefox, over WebDriver BiDi (Puppeteer).

async function firefoxEngine(site) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-firefox-'));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-firefox-downloads-'));
  let browser = null;
  const launch = async () => {
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: FIREFOX,
      headless: true,
      userDataDir: profile,
      defaultViewport: null,
      // Only where a download lands; how Firefox shows it stays its own default.
      extraPrefsFirefox: { 'browser.download.dir': downloads, 'browser.download.folderList': 2, 'intl.accept_languages': 'ko-KR, ko' },
    });
  };
  await launch();
  const wrap = (page) => ({
    page,
    run: (fn, arg) => page.evaluate(fn, arg),
    click: (selector) => page.click(selector),
    clickAt: (x, y) => page.mouse.click(x, y),
    // Puppeteer over BiDi names the space bar by its character.
    press: (key) => page.keyboard.press(key === 'Space' ? ' ' : key),
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    front: () => page.bringToFront(),
    close: () => page.close({ runBeforeUnload: false }),
  });
  return {
    name: 'firefox',
    version: () => browser.version(),
    downloads,
    async open({ width = GAME_WIDTH, height = GAME_HEIGHT, init } = {}) {
      const page = await browser.newPage();
      await page.setViewport({ width, height });
      if (init) await page.evaluateOnNewDocument(...[init].flat());
      await page.goto(site.baseUrl);
      return wrap(page);
    },
    async restart() {
      await browser.close();
      await launch();
    },
    canRestart: true,
    narrowestWidth: 0,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
      fs.rmSync(downloads, { recursive: true, force: true });
    },
  };
}

// ---- WebKit: WebKitWebDriver starting MiniBrowser in a virtual X screen.

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// An X server on a display number it picks itself.
export async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('Xvfb did not start')), 10000);
    xvfb.stdio[3].once('data', (d) => { clearTimeout(timer); resolve(`:${String(d).trim()}`); });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
  return { display, stop: () => xvfb.kill() };
}

const KEYS = { Space: '\uE00D', Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015' };

async function webkitEngine(site) {
  const x = await startXvfb();
  const port = await freePort();
  const driver = spawn(WEBKIT_WEBDRIVER, [`--port=${port}`], { env: { ...process.env, DISPLAY: x.display }, stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  async function call(method, where, body) {
    const res = await fetch(base + where, {
      method, headers: { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json();
    if (json.value && json.value.error) throw new Error(`WebDriver ${where}: ${json.value.error}: ${json.value.message}`);
    return json.value;
  }
  for (let i = 0; ; i++) {
    try {
      await call('GET', '/status');
      break;
    } catch (err) {
      if (i > 100) throw err;
      await sleep(100);
    }
  }
  const session = await call('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] } } },
  });
  const id = session.sessionId;
  const at = (where) => `/session/${id}${where}`;
  // The window the session opened with stays open on a blank page: the session
  // ends with its last window.
  let current = await call('GET', at('/window'));
  const use = async (handle) => {
    if (current === handle) return;
    await call('POST', at('/window'), { handle });
    current = handle;
  };
  const actions = (list) => call('POST', at('/actions'), { actions: list });
  const wrap = (handle) => {
    const tab = {
      async run(fn, arg) {
        await use(handle);
        const script = `const done = arguments[arguments.length - 1];
          Promise.resolve().then(() => (${fn.toString()})(arguments[0]))
            .then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ error: String(e && e.stack || e) }));`;
        const out = await call('POST', at('/execute/async'), { script, args: [arg === undefined ? null : arg] });
        if (out && out.error) throw new Error(`in the page: ${out.error}`);
        return out ? out.ok : null;
      },
      async click(selector) {
        await use(handle);
        const el = await call('POST', at('/element'), { using: 'css selector', value: selector });
        await call('POST', at(`/element/${Object.values(el)[0]}/click`), {});
      },
      async clickAt(px, py) {
        await use(handle);
        await actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
          { type: 'pointerMove', x: Math.round(px), y: Math.round(py), origin: 'viewport' },
          { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }]);
      },
      async press(key) {
        await use(handle);
        const value = KEYS[key] || key;
        await actions([{ type: 'key', id: 'keys', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }]);
      },
      async goto(url) {
        await use(handle);
        await call('POST', at('/url'), { url });
      },
      async reload() {
        await use(handle);
        await call('POST', at('/refresh'), {});
      },
      async front() {
        await use(handle);
      },
      async close() {
        await use(handle);
        const left = await call('DELETE', at('/window'));
        current = null;
        if (Array.isArray(left) && left.length) await use(left[0]);
      },
    };
    return tab;
  };
  return {
    name: 'webkit',
    version: () => session.capabilities.browserVersion,
    // The virtual screen it shows on, for input through the X server.
    display: x.display,
    async open({ width = GAME_WIDTH, height = GAME_HEIGHT, init } = {}) {
      if (init) throw new Error('WebKitWebDriver runs no script before the page\'s own');
      const { handle } = await call('POST', at('/window/new'), { type: 'window' });
      await use(handle);
      await call('POST', at('/window/rect'), { width, height: height + 40 });
      const tab = wrap(handle);
      await tab.goto(site.baseUrl);
      return tab;
    },
    // MiniBrowser under WebDriver keeps its data for the session only.
    canRestart: false,
    // MiniBrowser's window is never narrower than this.
    narrowestWidth: 447,
    async close() {
      try {
        await call('DELETE', at(''));
      } finally {
        driver.kill();
        x.stop();
      }
    },
  };
}

// The site served and the engine started: { engine..., site }.
export async function startEngine(name) {
  const site = await startSite();
  let engine;
  try {
    engine = await ({ chromium: chromiumEngine, firefox: firefoxEngine, webkit: webkitEngine })[name](site);
  } catch (err) {
    await site.stop();
    throw err;
  }
  const close = engine.close;
  engine.site = site;
  engine.close = async () => {
    try {
      await close();
    } finally {
      await site.stop();
    }
  };
  return engine;
}
