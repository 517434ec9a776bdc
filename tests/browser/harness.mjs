// SPDX-License-Identifier: Apache-2.0
// Shared pieces of the browser tests: the site to serve, Debian's Chromium, a page
// with its console watched, a readable summary of what the page shows, polling,
// screenshots and the accessibility scan.
//
// Environment:
//   BORAMSOL_SITE         folder of the browser build (default: build-web/site of
//                         this repository)
//   CHROMIUM              the browser to run (default: chromium found on PATH)
//   BORAMSOL_SCREENSHOTS  folder for the screenshots (default: a new temp folder)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import AxeBuilderModule from '@axe-core/playwright';
import { startServer } from './serve.mjs';

const AxeBuilder = AxeBuilderModule.default || AxeBuilderModule;

export const HERE = path.dirname(fileURLToPath(import.meta.url));
export const REPO = path.resolve(HERE, '..', '..');
export const GAME_WIDTH = 1440;
export const GAME_HEIGHT = 900;

export function siteFolder() {
  return path.resolve(process.env.BORAMSOL_SITE || path.join(REPO, 'build-web', 'site'));
}

export function findOnPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  return null;
}

let shotFolder = null;
export function screenshotFolder() {
  if (!shotFolder) {
    shotFolder = process.env.BORAMSOL_SCREENSHOTS
      ? path.resolve(process.env.BORAMSOL_SCREENSHOTS)
      : fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-shots-'));
    fs.mkdirSync(shotFolder, { recursive: true });
    console.log(`# screenshots: ${shotFolder}`);
  }
  return shotFolder;
}

// Reports of something the browser refused to load or run: a breach of the site's
// Content-Security-Policy, a file refused for its type (nosniff), a blocked request.
const BLOCKED_REPORT = /Content[- ]Security[- ]Policy|Refused to|strict MIME type|ERR_BLOCKED/i;

export function isBlockedReport(text) {
  return BLOCKED_REPORT.test(text);
}

// Watches every page of a context (and its workers) for such reports. A test
// fails on them: closing the context throws after it has closed, and so does the
// browser's close() for a context that was never closed.
function watchForBlocked(context, unreported) {
  const reports = [];
  unreported.add(reports);
  context.on('console', (msg) => {
    if (isBlockedReport(msg.text())) reports.push(`${msg.text()} (${msg.location().url || 'no address'})`);
  });
  context.on('requestfailed', (req) => {
    const reason = req.failure()?.errorText ?? '';
    if (isBlockedReport(reason)) reports.push(`${reason}: ${req.url()}`);
  });
  const close = context.close.bind(context);
  context.close = async (...args) => {
    await close(...args);
    unreported.delete(reports);
    if (reports.length) throw new Error(`the browser blocked what the site asked for:\n  ${reports.join('\n  ')}`);
  };
}

// Starts the server and the browser; close() stops both.
export async function startBrowser() {
  const root = siteFolder();
  // The game's code carries a hash of its bytes in its names (boramsol.HASH.js).
  const names = fs.existsSync(root) ? fs.readdirSync(root) : [];
  const code = ['js', 'wasm'].map((ext) => names.find((n) => new RegExp(`^boramsol\\.[0-9a-f]+\\.${ext}$`).test(n)) ||
    `boramsol.HASH.${ext}`);
  for (const file of ['index.html', 'page.js', 'page.css', ...code]) {
    if (!fs.existsSync(path.join(root, file))) {
      throw new Error(`${path.join(root, file)} is missing: build the browser build first, ` +
        'or point BORAMSOL_SITE at its site folder');
    }
  }
  const server = startServer(root, 0);
  await new Promise((resolve, reject) => {
    server.once('listening', resolve);
    server.once('error', reject);
  });
  const baseUrl = `http://127.0.0.1:${server.address().port}/`;
  let launched;
  try {
    launched = await launchBrowser();
  } catch (err) {
    server.close();
    throw err;
  }
  return {
    browser: launched.browser,
    baseUrl,
    async close() {
      try {
        await launched.close();
      } finally {
        await new Promise((resolve) => server.close(resolve));
      }
    },
  };
}

// The browser to run and the switches every test runs it with: headless, and
// nothing of its own on the network.
export function chromiumPath() {
  const executablePath = process.env.CHROMIUM || findOnPath('chromium');
  if (!executablePath) throw new Error('chromium not found: apt-get install chromium, or set CHROMIUM');
  return executablePath;
}

export const CHROMIUM_ARGS = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// Debian's Chromium, headless. Every context of it is watched, however a test makes
// it (browser.newPage() makes its own through newContext), and close() fails on
// anything the browser blocked that no closed context reported. With
// `backForwardCache` the browser keeps pages in that cache, which Playwright turns
// off by default.
export async function launchBrowser({ backForwardCache = false } = {}) {
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    ...(backForwardCache ? { ignoreDefaultArgs: ['--disable-back-forward-cache'] } : {}),
    args: CHROMIUM_ARGS,
  });
  const unreported = new Set();
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (...args) => {
    const context = await newContext(...args);
    watchForBlocked(context, unreported);
    return context;
  };
  return {
    browser,
    async close() {
      const left = [...unreported].flat();
      await browser.close();
      if (left.length) throw new Error(`the browser blocked what the site asked for:\n  ${left.join('\n  ')}`);
    },
  };
}

// What each open page reported, for the messages of failed waits.
const consoleOf = new WeakMap();

// A fresh page on the game, in a fresh browser profile. `problems` collects console
// errors, page errors and failed requests; `printed` what the game wrote to the
// console. `initScript` runs in the page before any of its own scripts, on every load
// (a function, or a function and its argument as [fn, arg]).
// `isMobile` and `deviceScaleFactor` emulate a phone or a tablet.
// `serviceWorkers: 'block'` keeps the site's worker out, so that `route` sees every load.
export async function openGame(env, { viewport, hasTouch = false, isMobile = false, deviceScaleFactor = 1,
                                      initScript, route, serviceWorkers = 'allow' } = {}) {
  const context = await env.browser.newContext({
    viewport: viewport || { width: GAME_WIDTH, height: GAME_HEIGHT },
    hasTouch,
    isMobile,
    deviceScaleFactor,
    locale: 'ko-KR',
    serviceWorkers,
  });
  // `initScript` may be a function with its argument: [fn, arg].
  if (Array.isArray(initScript)) await context.addInitScript(initScript[0], initScript[1]);
  else if (initScript) await context.addInitScript(initScript);
  // `route`: [url pattern, handler] for context.route, set before the page loads.
  if (route) await context.route(route[0], route[1]);
  const page = await context.newPage();
  const problems = [];
  const printed = [];
  consoleOf.set(page, { problems, printed });
  page.on('console', (msg) => {
    if (msg.type() === 'error') problems.push(`console error: ${msg.text()} (${msg.location().url || 'no address'})`);
    else printed.push(`${msg.type()}: ${msg.text()}`);
  });
  page.on('pageerror', (err) => problems.push(`page error: ${err.message}`));
  // A download that the page broke off because it went to another address or was
  // loaded again (as a test makes it do, at once after opening) is the browser's own
  // doing, not a failure of the site; any other failed request is.
  // The browser may tell of the broken-off download just before or just after the
  // new page's start, so such a report stands only until that start.
  let navigations = 0;
  const startedAt = new WeakMap();
  let brokenOff = [];
  page.on('framenavigated', (frame) => {
    if (frame !== page.mainFrame()) return;
    navigations += 1;
    for (const report of brokenOff) {
      const at = problems.indexOf(report);
      if (at >= 0) problems.splice(at, 1);
    }
    brokenOff = [];
  });
  page.on('request', (req) => startedAt.set(req, navigations));
  page.on('requestfailed', (req) => {
    const report = `request failed: ${req.url()}`;
    const aborted = /ERR_ABORTED|NS_BINDING_ABORTED/.test(req.failure()?.errorText ?? '');
    if (aborted && startedAt.has(req) && startedAt.get(req) !== navigations) return;
    problems.push(report);
    if (aborted) brokenOff.push(report);
  });
  page.on('response', (res) => {
    if (res.status() >= 400) problems.push(`HTTP ${res.status()}: ${res.url()}`);
  });
  await page.goto(env.baseUrl);
  // Record every action word the game takes, to see that one press is one action.
  await page.waitForFunction(() => window.__pellamGameUi);
  await page.evaluate(() => {
    const ui = window.__pellamGameUi;
    const take = ui.consumeAction;
    window.__takenActions = [];
    ui.consumeAction = () => {
      const word = take();
      if (word) window.__takenActions.push(word);
      return word;
    };
  });
  return {
    page,
    problems,
    printed,
    close: () => context.close(),
  };
}

// What the page shows now, in plain data.
export function readScreen(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const shown = (el) => !!el && !el.hidden && el.getClientRects().length > 0;
    const texts = (sel) => [...document.querySelectorAll(sel)].map((el) => el.textContent);
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.x, y: r.y, w: r.width, h: r.height };
    };
    const active = document.activeElement;
    return {
      loading: shown($('loading')),
      // The menu as a player can use it: while the game loads it shows its texts
      // without its buttons.
      menu: shown($('menu')) && !$('overlay').classList.contains('starting'),
      menuWaiting: shown($('menu')) && $('overlay').classList.contains('starting'),
      hud: shown($('hud'))
        ? { left: texts('#hud-left p'), center: $('hud-center').textContent, right: texts('#hud-right p') }
        : null,
      toast: shown($('toast')) ? { text: $('toast').textContent, tone: $('toast').dataset.tone } : null,
      dialog: shown($('veil'))
        ? {
            kicker: $('dialog-kicker').textContent,
            title: $('dialog-title').textContent,
            body: $('dialog-body').textContent,
            lines: texts('#dialog-lines li'),
            primary: $('dialog-primary').textContent,
            secondary: shown($('dialog-secondary')) ? $('dialog-secondary').textContent : null,
            guide: shown($('guide')) ? $('guide').innerText : null,
          }
        : null,
      blocks: [...document.querySelectorAll('#blocks .block')].map((el) => ({ text: el.textContent, box: box(el) })),
      canvas: box($('canvas')),
      focus: active && active !== document.body ? active.id || active.tagName : null,
      blocking: $('overlay').classList.contains('blocking'),
      taken: window.__takenActions ? [...window.__takenActions] : [],
    };
  });
}

// Calls `read` every 40 ms until `check` holds for what it gives, and returns that.
// On time-out the error names `what` and shows the last value (`show` writes it).
export async function pollUntil(read, check, what, timeout = 10000,
                                show = (value) => `: ${JSON.stringify(value)}`) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await read();
    if (check(value)) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${show(value)}`);
    await new Promise((resolve) => setTimeout(resolve, 40));
  }
}

// The game's press guard (PRESS_GUARD_FRAMES of content/game_numbers.json, at 60 frames a
// second): a press this soon after a question or a dialog shows does nothing.
export function pressGuardFrames() {
  const data = JSON.parse(fs.readFileSync(path.join(REPO, 'content', 'game_numbers.json'), 'utf8'));
  const entry = data.numbers.find((number) => number.name === 'PRESS_GUARD_FRAMES');
  if (!entry) throw new Error('PRESS_GUARD_FRAMES not found in content/game_numbers.json');
  return entry.value;
}
export const PRESS_GUARD_MS = (pressGuardFrames() * 1000) / 60;
// How long a test waits on a new question or dialog before it presses, as a player
// reads it first: the guard, and room for frames that come late on a busy machine.
export const READ_FIRST_MS = PRESS_GUARD_MS + 300;
// The tabs that have shown a question or a dialog.
const shownPlay = new WeakSet();

// Polls readScreen until `check` holds; on time-out the error shows the last screen.
// A question without its message, or a dialog, is then given the time a player
// takes to read it, so that the press that follows counts; `{ readFirst: false }`
// returns at once.
export async function waitForScreen(page, what, check, timeout = 10000, { readFirst = true } = {}) {
  const screen = await pollUntil(() => readScreen(page), check, what, timeout, (last) => {
    const { problems = [], printed = [] } = consoleOf.get(page) || {};
    return `; the page shows:\n${JSON.stringify(last, null, 2)}` +
      `\nconsole problems: ${JSON.stringify(problems)}\nconsole output: ${JSON.stringify(printed.slice(-20))}`;
  });
  // The menu is read first too once this tab has shown a game: a summary's button
  // may have led to it, and then it holds presses back as the dialogs do.
  const menuAfterPlay = screen.menu && !screen.loading && shownPlay.has(page);
  if (screen.hud || screen.dialog) shownPlay.add(page);
  if (readFirst && (screen.dialog || (screen.hud && !screen.toast) || menuAfterPlay)) {
    await new Promise((resolve) => setTimeout(resolve, READ_FIRST_MS));
  }
  return screen;
}

// The player's default font size (Chromium's setting), then the page loaded again
// with it. The game is waited for first: a reload while its code is still coming
// would break that download off, which the page's checks count as a failed request.
export async function useDefaultFont(page, standard) {
  await waitForScreen(page, 'the menu before the font is set', (s) => s.menu && !s.loading, 60000);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Page.setFontSizes', { fontSizes: { standard, fixed: 13 } });
  await page.reload();
}

// The questions of a level, and the screens a test waits for most: the menu ready
// to use, and question `number` of the level asked with nothing over it.
export const QUESTIONS = 5;
export const onMenu = (s) => s.menu && !s.hud && !s.dialog && !s.loading;
export const onQuestion = (number) => (s) =>
  !s.menu && !s.dialog && !s.toast && s.hud && s.hud.left[1] === `문항 ${number} / ${QUESTIONS}`;

// A game started from the menu and its first `count` questions answered with Space
// (right or wrong), each to its message.
export async function answerQuestions(page, count) {
  await waitForScreen(page, 'the menu', onMenu);
  await page.click('#start-button');
  for (let question = 1; question <= count; question++) {
    await waitForScreen(page, `question ${question}`, onQuestion(question));
    await page.keyboard.press('Space');
    await waitForScreen(page, `message ${question}`, (s) => s.toast);
  }
}

// The question as the page shows it now, in either layout: texts, the boxes to
// press, and the rendered height of each text (CSS px, one line).
export function shownQuestion(page) {
  return page.evaluate(() => {
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.x, y: r.y, w: r.width, h: r.height };
    };
    const lineHeight = (el) => {
      const range = document.createRange();
      range.selectNodeContents(el);
      return Math.max(0, ...[...range.getClientRects()].map((r) => r.height));
    };
    const compact = document.documentElement.classList.contains('compact');
    if (compact) {
      const prompt = document.getElementById('play-prompt');
      const buttons = [...document.querySelectorAll('#play-endings .ending')];
      return {
        compact,
        prompt: prompt.textContent,
        promptHeight: lineHeight(prompt),
        endings: buttons.map((b) => b.querySelector('.ending-text').textContent),
        endingHeights: buttons.map((b) => lineHeight(b.querySelector('.ending-text'))),
        targets: buttons.map(box),
        chosen: buttons.map((b) => b.classList.contains('chosen')),
      };
    }
    const blocks = [...document.querySelectorAll('#blocks .block')];
    return {
      compact,
      prompt: blocks[0].textContent,
      promptHeight: lineHeight(blocks[0]),
      endings: blocks.slice(1).map((b) => b.textContent),
      endingHeights: blocks.slice(1).map(lineHeight),
      targets: blocks.slice(1).map(box),
      chosen: null,
    };
  });
}

// A press of a control: a tap on a touch screen, else a click.
export function tapOrClick(locator, touch) {
  return touch ? locator.tap() : locator.click();
}

export async function screenshot(page, name) {
  await page.screenshot({ path: path.join(screenshotFolder(), `${name}.png`) });
}

// Accessibility scan against WCAG 2.2 A and AA; returns readable violations.
export async function accessibilityViolations(page) {
  const result = await new AxeBuilder({ page })
    .withTags(['wcag2a', 'wcag2aa', 'wcag21aa', 'wcag22aa'])
    .analyze();
  return result.violations.map((v) =>
    `${v.id} (${v.impact}): ${v.help}\n` +
    v.nodes.map((n) => `    ${n.target.join(' ')}: ${n.failureSummary}`).join('\n'));
}

// The proverb bank of the game (content/constants.h): head -> ending.
export function proverbEndings() {
  const source = fs.readFileSync(path.join(REPO, 'content', 'constants.h'), 'utf8');
  const endings = new Map();
  for (const m of source.matchAll(/\{\s*"([^"]+)"\s*,\s*"([^"]+)"\s*\}/g)) endings.set(m[1], m[2]);
  return endings;
}

// The ending that completes the prompt "head …".
export function answerFor(prompt, endings) {
  const head = prompt.replace(/\s*…\s*$/, '');
  if (!endings.has(head)) throw new Error(`no proverb in the bank begins "${head}"`);
  return endings.get(head);
}

// Where a point of the game's 1440 × 900 screen lies on the page.
export function toClient(canvasBox, x, y) {
  return {
    x: canvasBox.x + (x * canvasBox.w) / GAME_WIDTH,
    y: canvasBox.y + (y * canvasBox.h) / GAME_HEIGHT,
  };
}
