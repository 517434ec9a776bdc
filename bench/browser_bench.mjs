// SPDX-License-Identifier: Apache-2.0
// The browser build measured in Debian's headless Chromium beside two floor pages
// (the same server): the canvas floor, a page holding only a 1440 x 900 canvas
// filled once with the game's background colour, and the animated floor, the same
// canvas with a 60 Hz timer loop drawing one rectangle (the least a page that
// moves costs a phone), every figure from one run:
//   - main-thread share (DevTools Protocol Performance.getMetrics, TaskDuration over
//     a window of wall time) on the menu, on a question, during the answer message,
//     on the level summary and in the guide, at full speed and with the CPU slowed
//     4x (Emulation.setCPUThrottlingRate, a mid-range phone) and 6x (a slow one),
//     each as a ratio to both floors; goals: at most max(2 x canvas floor, canvas
//     floor + 3 percentage points), and the answer period within 2 x the animated
//     floor;
//   - the answer message as a player sees it (the page's toast shown to hidden) and
//     the game's frames per second, at 1x, 4x and 6x; goal 983 ms within 10 %;
//   - returns to the browser per game frame (timers the page is handed per frame
//     the game asks for its action word); goal 1;
//   - bytes over the wire for a first visit, everything the page and its service
//     worker download until the menu is ready and the worker is installed; goal
//     470 KB; and the same files as nginx's brotli_static would send them (the .br
//     copy where there is one), bodies only; goal 500 KB;
//   - Lighthouse 12.2.3, mobile preset, against the same server, three runs, the
//     median of each figure; goals performance 90, accessibility, best practices
//     and SEO 100, LCP 1.2 s, TBT 200 ms.
//
//   node bench/browser_bench.mjs [--quick] [--no-lighthouse] [--only=shares|messages|bytes] [SITE]
// --only runs one section: the main-thread table (with the answer messages at 1x,
// 4x and 6x), the answer messages alone at 1x, 4x and 6x, or the first visit's bytes.
// --quick: 2 s windows, three answers, one Lighthouse run.
// SITE defaults to build-web/site. Needs tests/browser/node_modules (npm ci there)
// and, for Lighthouse, bench/browser/node_modules. A missed goal still exits 0;
// a failure to measure exits 2.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const REPO = path.resolve(HERE, '..');
const args = process.argv.slice(2);
const quick = args.includes('--quick');
const only = (args.find((a) => a.startsWith('--only=')) || '').slice(7);
const lighthouse = !only && !args.includes('--no-lighthouse') && !process.env.BORAMSOL_BENCH_NO_LIGHTHOUSE;
const siteArg = args.find((a) => !a.startsWith('--'));
process.env.BORAMSOL_SITE = path.resolve(siteArg || process.env.BORAMSOL_SITE || path.join(REPO, 'build-web', 'site'));

const { startBrowser, readScreen, waitForScreen, proverbEndings, answerFor } =
  await import('../tests/browser/harness.mjs');
const { startServer } = await import('../tests/browser/serve.mjs');

const WINDOW_MS = quick ? 2000 : 5000;
const ANSWERS = quick ? 3 : 5;
const MESSAGE_MS = 983;
const FIRST_VISIT_GOAL = 470 * 1024;
const NGINX_BROTLI_GOAL = 500 * 1024;
const LCP_GOAL_MS = 1200;
const LIGHTHOUSE_RUNS = quick ? 1 : 3;
const RATES = [1, 4, 6];

// ---- The floor pages: a canvas of the game's size, filled once (index.html);
// the same canvas with one rectangle drawn on a 60 Hz timer (animated.html).
function makeFloorSite() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-floor-'));
  const page = (script) => '<!doctype html><html lang="ko"><head><meta charset="utf-8"><title>floor</title>' +
    `<script src="${script}" defer></script></head><body>` +
    '<canvas id="c" width="1440" height="900"></canvas></body></html>';
  fs.writeFileSync(path.join(dir, 'index.html'), page('floor.js'));
  fs.writeFileSync(path.join(dir, 'floor.js'),
    "var c = document.getElementById('c').getContext('2d');\n" +
    "c.fillStyle = '#fcf8f0'; c.fillRect(0, 0, 1440, 900);\n");
  fs.writeFileSync(path.join(dir, 'animated.html'), page('animated.js'));
  fs.writeFileSync(path.join(dir, 'animated.js'),
    "var c = document.getElementById('c').getContext('2d');\n" +
    "c.fillStyle = '#fcf8f0'; c.fillRect(0, 0, 1440, 900);\n" +
    "var n = 0;\n" +
    "setInterval(function () {\n" +
    "  n = (n + 1) % 120;\n" +
    "  c.fillStyle = n < 60 ? '#8a5a3c' : '#fcf8f0'; c.fillRect(n % 60 * 20, 400, 100, 100);\n" +
    "}, 1000 / 60);\n");
  return dir;
}

// What the page tells about the game's frames: calls of consumeAction (one per game
// frame), timers handed to the page, and the times the toast was shown and hidden.
const COUNTERS = () => {
  window.__bench = { timers: 0, frames: 0, toast: [], waiters: [] };
  // A return to the browser is a timer the game's code asks for while it runs (its
  // WebAssembly on the stack); the page's own timers, and the one that input sets to
  // end a rest early, are not.
  const fromGame = () => /wasm-function\[|\.wasm:0x/.test(new Error().stack || '');
  const setTimeoutOwn = window.setTimeout;
  window.setTimeout = function (...a) { if (fromGame()) window.__bench.timers++; return setTimeoutOwn.apply(this, a); };
  const rafOwn = window.requestAnimationFrame;
  window.requestAnimationFrame = function (...a) { if (fromGame()) window.__bench.timers++; return rafOwn.apply(this, a); };
  let ui;
  Object.defineProperty(window, '__pellamGameUi', {
    configurable: true,
    get() { return ui; },
    set(value) {
      if (value && typeof value.consumeAction === 'function') {
        const take = value.consumeAction;
        value.consumeAction = function () { window.__bench.frames++; return take.apply(this, arguments); };
      }
      ui = value;
    },
  });
  document.addEventListener('DOMContentLoaded', () => {
    const toast = document.getElementById('toast');
    if (!toast) return;
    new MutationObserver(() => {
      window.__bench.toast.push({ shown: !toast.hidden, at: performance.now(), frames: window.__bench.frames });
      for (const w of window.__bench.waiters.splice(0)) w();
    }).observe(toast, { attributes: true, attributeFilter: ['hidden'] });
  });
};

async function newPage(env, rate, url) {
  const context = await env.browser.newContext({ viewport: { width: 1440, height: 900 }, locale: 'ko-KR' });
  await context.addInitScript(COUNTERS);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  if (rate > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.goto(url);
  return { context, page, cdp };
}

async function taskSeconds(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

// Main-thread share over `ms` of wall time, with the frames and timers counted.
async function share(tab, ms) {
  const before = await taskSeconds(tab.cdp);
  const c0 = await tab.page.evaluate(() => ({ ...window.__bench, toast: undefined }));
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, ms));
  const after = await taskSeconds(tab.cdp);
  const wall = (Date.now() - t0) / 1000;
  const c1 = await tab.page.evaluate(() => ({ ...window.__bench, toast: undefined }));
  return { share: (after - before) / wall, fps: (c1.frames - c0.frames) / wall,
           yields: c1.frames > c0.frames ? (c1.timers - c0.timers) / (c1.frames - c0.frames) : NaN };
}

const endings = proverbEndings();
const onMenu = (s) => s.menu && !s.hud && !s.dialog && !s.loading;
const onQuestion = (s) => !s.menu && !s.dialog && !s.toast && s.hud && s.blocks.length === 5;

// Where to press for an ending on the canvas, the right one or a wrong one (read
// from the page before the press, outside any measured window).
async function answerPoint(page, right) {
  const s = await readScreen(page);
  const answer = answerFor(s.blocks[0].text, endings);
  const list = s.blocks.slice(1);
  let i = list.findIndex((b) => b.text === answer);
  if (!right) i = (i + 1) % list.length;
  const b = list[i].box;
  return { x: b.x + b.w / 2, y: b.y + b.h / 2 };
}

const LONG = 120000;

// Waits, without polling the page (which would cost the page main-thread time), for
// the answer message after toast event `mark` to be shown and hidden again; gives
// its length in ms and the game's frames a second while it showed.
async function messageAfter(page, mark) {
  await page.evaluate((m) => new Promise((resolve, reject) => {
    const done = () => {
      const t = window.__bench.toast.slice(m);
      return t.some((e, i) => !e.shown && t.slice(0, i).some((f) => f.shown));
    };
    const check = () => (done() ? resolve() : window.__bench.waiters.push(check));
    setTimeout(() => reject(new Error('no answer message')), 120000);
    check();
  }), mark);
  const t = (await page.evaluate(() => window.__bench.toast)).slice(mark);
  const shown = t.find((e) => e.shown);
  const hidden = t.find((e) => !e.shown && e.at > shown.at);
  const ms = hidden.at - shown.at;
  return { ms, fps: ((hidden.frames - shown.frames) * 1000) / ms };
}

// Presses an ending (its place read from the page, then a pause, before anything is
// measured) and waits for its answer message: its length and frames a second, and
// the main thread's busy time and the wall time from the press to the message's end.
async function answerOnce(tab, right) {
  const { page } = tab;
  await waitForScreen(page, 'a question', onQuestion, LONG);
  const mark = await page.evaluate(() => window.__bench.toast.length);
  const point = await answerPoint(page, right);
  await page.waitForTimeout(300);
  const before = await taskSeconds(tab.cdp);
  const t0 = Date.now();
  await page.mouse.click(point.x, point.y);
  const m = await messageAfter(page, mark);
  return { ...m, busy: (await taskSeconds(tab.cdp)) - before, wall: (Date.now() - t0) / 1000 };
}

// What the browser blocked is a finding here, printed at the end, not a failure.
const blocked = new Set();
async function closeTab(context) {
  await context.close().catch((e) => blocked.add(e.message.split('\n').slice(1).join('\n')));
}

// One scenario row: the main-thread share in each screen at one CPU rate, the
// answer messages' length and the frames per second while they show (a screen that
// waits for the player runs only a few frames a second: the game rests until input).
async function measureGame(env, rate) {
  const tab = await newPage(env, rate, env.baseUrl);
  const { page } = tab;
  const row = { rate };
  try {
    await waitForScreen(page, 'the menu', onMenu, LONG);
    await page.waitForTimeout(1000);
    row.menu = await share(tab, WINDOW_MS);
    // The guide: I on the menu.
    await page.focus('#canvas');
    await page.keyboard.press('i');
    await waitForScreen(page, 'the guide', (s) => s.dialog && s.dialog.guide, LONG);
    await page.waitForTimeout(500);
    row.guide = await share(tab, WINDOW_MS);
    await page.click('#dialog-primary');
    await waitForScreen(page, 'the menu', onMenu, LONG);
    await page.click('#start-button');
    await waitForScreen(page, 'a question', onQuestion, LONG);
    await page.waitForTimeout(500);
    row.question = await share(tab, WINDOW_MS);
    // The answer messages: main thread from each press to the next question.
    let busy = 0, wall = 0;
    const durations = [];
    const fps = [];
    for (let n = 0; n < ANSWERS; n++) {
      const m = await answerOnce(tab, n % 2 === 0);
      busy += m.busy;
      wall += m.wall;
      durations.push(m.ms);
      fps.push(m.fps);
    }
    row.answer = { share: busy / wall };
    row.durations = durations;
    row.messageFps = fps;
    if (ANSWERS >= 5) {
      await waitForScreen(page, 'the level summary', (s) => s.dialog && s.dialog.kicker === 'ROUND CLEAR', LONG);
      await page.waitForTimeout(500);
      row.summary = await share(tab, WINDOW_MS);
    }
  } finally {
    await closeTab(tab.context);
  }
  return row;
}

async function measureFloor(env, floorUrl, rate) {
  const tab = await newPage(env, rate, floorUrl);
  try {
    await tab.page.waitForTimeout(1000);
    return (await share(tab, WINDOW_MS)).share;
  } finally {
    await closeTab(tab.context);
  }
}

// Only the answer messages, at a rate where the whole table would take too long.
async function measureMessages(env, rate) {
  const tab = await newPage(env, rate, env.baseUrl);
  const { page } = tab;
  try {
    await waitForScreen(page, 'the menu', onMenu, LONG);
    await page.click('#start-button');
    const durations = [];
    const rates = [];
    for (let n = 0; n < Math.min(ANSWERS, 3); n++) {
      const m = await answerOnce(tab, true);
      durations.push(m.ms);
      rates.push(m.fps);
    }
    const fps = Math.min(...rates);
    return { durations, fps };
  } finally {
    await closeTab(tab.context);
  }
}

// Bytes a first visit fetches, counted where they leave the server (a proxy in
// front of it): everything the page and its service worker download until the
// menu is ready and the worker has installed this build for offline play. Status
// line, headers and body (encoded, as sent).
function countingProxy(target) {
  const upstream = new URL(target);
  const sent = [];
  const server = http.createServer((req, res) => {
    const out = http.request({ host: upstream.hostname, port: upstream.port, path: req.url,
      method: req.method, headers: { ...req.headers, host: upstream.host } }, (answer) => {
      const row = { url: req.url, bytes: 0 };
      sent.push(row);
      row.bytes += `HTTP/1.1 ${answer.statusCode} ${answer.statusMessage}\r\n`.length + 2;
      for (let i = 0; i < answer.rawHeaders.length; i += 2) {
        row.bytes += answer.rawHeaders[i].length + 2 + Buffer.byteLength(answer.rawHeaders[i + 1]) + 2;
      }
      answer.on('data', (chunk) => { row.bytes += chunk.length; });
      res.writeHead(answer.statusCode, answer.rawHeaders);
      answer.pipe(res);
    });
    out.on('error', () => res.destroy());
    req.pipe(out);
  });
  server.ready = new Promise((resolve, reject) => {
    server.once('listening', () => resolve(`http://127.0.0.1:${server.address().port}/`));
    server.once('error', reject);
  });
  server.listen(0, '127.0.0.1');
  server.sent = sent;
  return server;
}

async function firstVisit(env) {
  const proxy = countingProxy(env.baseUrl);
  const baseUrl = await proxy.ready;
  const context = await env.browser.newContext({ viewport: { width: 1440, height: 900 },
                                                 serviceWorkers: 'allow' });
  const page = await context.newPage();
  let installed = false;
  try {
    await page.goto(baseUrl);
    await waitForScreen(page, 'the menu', onMenu, LONG);
    // The worker is installed once it is active (install() has kept every file).
    installed = await page.evaluate(async () => {
      if (!('serviceWorker' in navigator)) return false;
      const registration = await Promise.race([navigator.serviceWorker.ready,
        new Promise((r) => setTimeout(() => r(null), 60000))]);
      return !!(registration && registration.active);
    });
    await page.waitForTimeout(1000);
  } finally {
    await closeTab(context);
    proxy.close();
  }
  const byUrl = new Map();
  for (const f of proxy.sent) byUrl.set(f.url, (byUrl.get(f.url) || 0) + f.bytes);
  const list = [...byUrl].map(([url, bytes]) => ({ url, bytes }));
  return { total: list.reduce((a, f) => a + f.bytes, 0), list, installed, baseUrl };
}

// What nginx's brotli_static would send for the same requests: each file's .br
// copy where the site has one, else the file itself (bodies only; a request the
// site has no file for counts nothing).
function brotliStaticBytes(list) {
  const site = process.env.BORAMSOL_SITE;
  let total = 0;
  for (const { url } of list) {
    let name = decodeURIComponent(new URL(url, 'http://x').pathname).replace(/^\/+/, '');
    if (name === '' || name.endsWith('/')) name += 'index.html';
    const file = path.join(site, name);
    if (!file.startsWith(site + path.sep)) continue;
    for (const candidate of [`${file}.br`, file]) {
      if (fs.existsSync(candidate) && fs.statSync(candidate).isFile()) {
        total += fs.statSync(candidate).size;
        break;
      }
    }
  }
  return total;
}

async function runLighthouse(url) {
  const cli = path.join(HERE, 'browser', 'node_modules', 'lighthouse', 'cli', 'index.js');
  if (!fs.existsSync(cli)) return { error: 'lighthouse is not installed (npm ci in bench/browser)' };
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-lh-')), 'report.json');
  const chrome = process.env.CHROMIUM || '/usr/bin/chromium';
  // Not spawnSync: the server this process runs must go on answering.
  const run = await new Promise((resolve) => {
    const child = spawn(process.execPath, [cli, url, '--quiet', '--output=json', `--output-path=${out}`,
      '--only-categories=performance,accessibility,best-practices,seo',
      '--chrome-flags=--headless=new --no-sandbox --disable-gpu'],
    { env: { ...process.env, CHROME_PATH: chrome }, stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => { stderr += d; });
    const timer = setTimeout(() => child.kill('SIGTERM'), 180000);
    child.on('close', (status) => { clearTimeout(timer); resolve({ status, stderr }); });
    child.on('error', (error) => { clearTimeout(timer); resolve({ status: null, error, stderr }); });
  });
  if (!fs.existsSync(out)) {
    return { error: `lighthouse failed (status ${run.status}${run.error ? ', ' + run.error.message : ''}): ` +
      `${(run.stderr || '').slice(-600)}` };
  }
  const lhr = JSON.parse(fs.readFileSync(out, 'utf8'));
  const audit = (id) => lhr.audits[id]?.numericValue;
  return {
    performance: lhr.categories.performance?.score,
    accessibility: lhr.categories.accessibility?.score,
    bestPractices: lhr.categories['best-practices']?.score,
    seo: lhr.categories.seo?.score,
    lcp: audit('largest-contentful-paint'),
    tbt: audit('total-blocking-time'),
    bytes: audit('total-byte-weight'),
    failed: Object.values(lhr.audits)
      .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode === 'binary')
      .map((a) => a.id),
  };
}

// ---- Printing.
const pct = (v) => `${(v * 100).toFixed(1)} %`;
const ok = (pass) => (pass ? 'ok' : 'MISSED');
function shareGoal(floor) {
  return Math.max(2 * floor, floor + 0.03);
}
const ratio = (v, floor) => (v / Math.max(floor, 1e-9)).toFixed(1);
function median(values) {
  const sorted = values.filter((v) => typeof v === 'number').sort((a, b) => a - b);
  if (!sorted.length) return NaN;
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// The answer messages' line: their lengths, the fewest frames a second while one
// showed, and the goal.
function messageLine(durations, fps) {
  return `answer message ${durations.map((x) => x.toFixed(0)).join(', ')} ms, ` +
    `${fps.toFixed(1)} frames/s at the least while it shows  goal ${MESSAGE_MS} ms +- 10 %  ` +
    ok(durations.every((x) => Math.abs(x - MESSAGE_MS) <= MESSAGE_MS * 0.1));
}

async function main() {
  const env = await startBrowser();
  const floorDir = makeFloorSite();
  const floorServer = startServer(floorDir, 0);
  const floorUrl = await floorServer.ready;
  let failed = false;
  try {
    console.log(`== browser build in ${process.env.CHROMIUM || 'chromium'}, 1440 x 900, windows of ${WINDOW_MS / 1000} s`);
    if (!only || only === 'shares') {
      console.log('main-thread share (TaskDuration / wall time), with its ratio to the canvas floor and to the ' +
        'animated floor; goals: at most max(2 x canvas floor, canvas floor + 3 points), the answer period ' +
        'within 2 x the animated floor');
    }
    for (const rate of (!only || only === 'shares') ? RATES : []) {
      const floor = await measureFloor(env, floorUrl, rate);
      const animated = await measureFloor(env, `${floorUrl}animated.html`, rate);
      const row = await measureGame(env, rate);
      console.log(`  CPU ${rate}x: canvas floor ${pct(floor)}, animated floor ${pct(animated)}`);
      for (const key of ['menu', 'question', 'answer', 'summary', 'guide']) {
        if (!row[key]) continue;
        const v = row[key].share;
        const extra = row[key].fps !== undefined
          ? `  (${row[key].fps.toFixed(1)} frames/s, ${row[key].yields.toFixed(2)} returns to the browser per frame)` : '';
        const againstAnimated = key === 'answer' ? `, <= 2 x animated ${ok(v <= 2 * animated)}` : '';
        console.log(`    ${key.padEnd(9)} ${pct(v).padStart(8)}  ratio ${ratio(v, floor).padStart(6)} canvas, ` +
          `${ratio(v, animated).padStart(5)} animated  goal <= ${pct(shareGoal(floor))} ${ok(v <= shareGoal(floor))}` +
          `${againstAnimated}${extra}`);
      }
      console.log(`    ${messageLine(row.durations, Math.min(...row.messageFps))}`);
    }
    for (const rate of only === 'messages' ? RATES : []) {
      const m = await measureMessages(env, rate);
      console.log(`  CPU ${rate}x: ${messageLine(m.durations, m.fps)}`);
    }
    const visit = (!only || only === 'bytes') ? await firstVisit(env) : null;
    if (visit) {
    console.log(`first visit: ${(visit.total / 1024).toFixed(0)} KB over the wire, the service worker's install ` +
      `included${visit.installed ? '' : ' (the worker did NOT install)'}  goal <= ${FIRST_VISIT_GOAL / 1024} KB  ` +
      ok(visit.installed && visit.total <= FIRST_VISIT_GOAL));
    for (const f of visit.list.sort((a, b) => b.bytes - a.bytes)) {
      console.log(`    ${(f.bytes / 1024).toFixed(1).padStart(8)} KB  ${f.url}`);
    }
    const nginx = brotliStaticBytes(visit.list);
    console.log(`first visit through nginx with brotli_static: ${(nginx / 1024).toFixed(0)} KB ` +
      `(the same files' .br copies where the site has them, bodies only)  goal <= ${NGINX_BROTLI_GOAL / 1024} KB  ` +
      ok(nginx <= NGINX_BROTLI_GOAL));
    }
    if (lighthouse) {
      const runs = [];
      for (let n = 0; n < LIGHTHOUSE_RUNS; n++) {
        const lh = await runLighthouse(env.baseUrl);
        if (lh.error) {
          console.log(`lighthouse: ${lh.error}`);
          failed = true;
          break;
        }
        runs.push(lh);
      }
      if (runs.length === LIGHTHOUSE_RUNS) {
        const lh = Object.fromEntries(['performance', 'accessibility', 'bestPractices', 'seo', 'lcp', 'tbt', 'bytes']
          .map((key) => [key, median(runs.map((r) => r[key]))]));
        const s = (v) => (v === undefined || v === null || Number.isNaN(v) ? '-' : Math.round(v * 100));
        console.log(`lighthouse 12.2.3, mobile, median of ${runs.length}: performance ${s(lh.performance)} (goal 90) ` +
          `${ok(lh.performance >= 0.9)}, accessibility ${s(lh.accessibility)}, best practices ${s(lh.bestPractices)}, ` +
          `SEO ${s(lh.seo)} (goal 100) ${ok(lh.accessibility === 1 && lh.bestPractices === 1 && lh.seo === 1)}`);
        console.log(`    LCP ${(lh.lcp / 1000).toFixed(2)} s (goal ${LCP_GOAL_MS / 1000}) ${ok(lh.lcp <= LCP_GOAL_MS)}, ` +
          `TBT ${lh.tbt.toFixed(0)} ms (goal 200) ${ok(lh.tbt <= 200)}, ${(lh.bytes / 1024).toFixed(0)} KB  ` +
          `[runs: LCP ${runs.map((r) => (r.lcp / 1000).toFixed(2)).join(', ')} s; ` +
          `TBT ${runs.map((r) => r.tbt.toFixed(0)).join(', ')} ms]`);
        const failedAudits = [...new Set(runs.flatMap((r) => r.failed))];
        if (failedAudits.length) console.log(`    failed audits: ${failedAudits.join(', ')}`);
      }
    }
    if (blocked.size) console.log(`blocked by the browser (the site's policy): ${[...blocked].join('\n')}`);
  } catch (error) {
    console.error(`browser bench: ${error.stack || error}`);
    failed = true;
  } finally {
    floorServer.close();
    await env.close().catch((e) => { console.error(String(e)); });
    fs.rmSync(floorDir, { recursive: true, force: true });
  }
  process.exit(failed ? 2 : 0);
}

main();
