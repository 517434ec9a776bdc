// SPDX-License-Identifier: Apache-2.0
// A slow line is not a broken one: while the game's .wasm comes slowly the page
// shows how far it has come and, after a while, asks her to wait a little more;
// only a download that stalls with no byte, or breaks off, is a failure, and then
// "다시 시도" asks only for the rest of the file. The site comes from a server of
// this test's own that sends the .wasm at the pace a case asks for (the page's
// waits shortened for the test: 1 s before "조금 더 기다려 주세요", 1.5 s of no
// byte for a stall).
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { siteFolder, startBrowser, openGame, waitForScreen, pollUntil, onMenu, screenshot } from './harness.mjs';
import { contentType, headersFor } from './serve.mjs';

const HANG_GUARD = { timeout: 120000 };
const SLOW_MS = 1000;
const STALL_MS = 1500;
const WASM = /^\/boramsol\.[0-9a-f]+\.wasm$/;
const TAG = '"wasm-of-this-test"';

// The site as it is, but the .wasm as `plan` says: { chunk, every } bytes at a
// time, and after `stopAt` bytes either nothing more (`cut: false`, a stall) or
// the connection closed (`cut: true`). Ranges of the .wasm are answered, and
// every request for it is kept.
function startSlowSite(root) {
  const site = { plan: null, wasmRequests: [] };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name.slice(1));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const headers = { 'Content-Type': contentType(file), 'Cache-Control': 'no-cache', ...headersFor(root, file) };
    if (!WASM.test(name)) {
      res.writeHead(200, headers);
      res.end(fs.readFileSync(file));
      return;
    }
    const bytes = fs.readFileSync(file);
    const range = /^bytes=(\d+)-$/.exec(req.headers.range || '');
    const from = range && req.headers['if-range'] === TAG ? Number(range[1]) : 0;
    site.wasmRequests.push({ range: req.headers.range || null, from });
    Object.assign(headers, { ETag: TAG, 'Accept-Ranges': 'bytes', 'Content-Length': bytes.length - from });
    if (from) headers['Content-Range'] = `bytes ${from}-${bytes.length - 1}/${bytes.length}`;
    res.writeHead(from ? 206 : 200, headers);
    const plan = site.plan || { chunk: bytes.length, every: 0 };
    let at = from;
    let timer = null;
    res.on('close', () => clearTimeout(timer));
    const step = () => {
      if (plan.stopAt !== undefined && at >= plan.stopAt) {
        if (plan.cut) res.destroy();
        return;   // a stall: the connection stays open, with no byte
      }
      const end = Math.min(bytes.length, at + plan.chunk, plan.stopAt === undefined ? Infinity : plan.stopAt);
      res.write(bytes.subarray(at, end));
      at = end;
      if (at >= bytes.length) res.end();
      else timer = setTimeout(step, plan.every);
    };
    step();
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      site.url = `http://127.0.0.1:${server.address().port}/`;
      site.close = () => new Promise((done) => { server.closeAllConnections(); server.close(done); });
      resolve(site);
    });
  });
}

function shortWaits([slow, stall]) {
  window.__boramsolSlowLoadMs = slow;
  window.__boramsolLoadTimeoutMs = stall;
}

function loadingScreen(page) {
  return page.evaluate(() => {
    const el = (id) => document.getElementById(id);
    const visible = (e) => !!e && !e.closest('[hidden]') && e.getClientRects().length > 0;
    const bar = document.querySelector('#loading progress');
    return {
      loading: visible(el('loading')),
      text: el('loading-text').textContent,
      hint: visible(el('loading-hint')) ? el('loading-hint').textContent : null,
      retry: visible(el('loading-retry')),
      bar: visible(bar) ? { value: bar.value, max: bar.max } : null,
      amount: visible(document.querySelector('#loading .loading-amount'))
        ? document.querySelector('#loading .loading-amount').textContent : null,
    };
  });
}

let env;
let site;
let wasmSize;
before(async () => {
  env = await startBrowser();
  site = await startSlowSite(fs.realpathSync(siteFolder()));
  const name = fs.readdirSync(siteFolder()).find((n) => WASM.test('/' + n));
  wasmSize = fs.statSync(path.join(siteFolder(), name)).size;
});
after(async () => {
  if (site) await site.close();
  if (env) await env.close();
});

const open = () => openGame({ ...env, baseUrl: site.url }, {
  viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3,
  serviceWorkers: 'block', initScript: [shortWaits, [SLOW_MS, STALL_MS]],
});

describe('a slow download', () => {
  test('shows how far it has come, asks her to wait a little more, and is no failure', HANG_GUARD, async () => {
    // About 4 s for the whole file, a piece every 100 ms: never a stall.
    site.plan = { chunk: Math.ceil(wasmSize / 40), every: 100 };
    site.wasmRequests.length = 0;
    const game = await open();
    const { page } = game;
    try {
      const seen = [];
      const slow = await pollUntil(async () => {
        const s = await loadingScreen(page);
        seen.push(s);
        return s;
      }, (s) => s.hint !== null && s.bar && s.bar.value > 0, 'the progress and the word to wait', 10000);
      assert.equal(slow.hint, '조금 더 기다려 주세요');
      assert.equal(slow.bar.max, wasmSize);
      assert.ok(slow.bar.value < wasmSize, JSON.stringify(slow));
      assert.match(slow.amount, /^\d+\.\d MB 가운데 \d+%를 받았습니다$/);
      assert.equal(slow.retry, false);
      await screenshot(page, 'slow-download-390');
      await pollUntil(async () => {
        const s = await loadingScreen(page);
        seen.push(s);
        return s;
      }, (s) => !s.loading, 'the game after the slow download', 30000);
      await waitForScreen(page, 'the menu', onMenu, 10000);
      assert.deepEqual(seen.filter((s) => s.retry || s.text !== '게임을 불러오는 중입니다…'), [], 'never called a failure');
      assert.equal(site.wasmRequests.length, 1);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
      site.plan = null;
    }
  });

  for (const [what, cut] of [['stalls with no byte', false], ['breaks off', true]]) {
    test(`that ${what} is a failure, and "다시 시도" asks only for the rest`, HANG_GUARD, async () => {
      const stopAt = 600000;
      site.plan = { chunk: 100000, every: 50, stopAt, cut };
      site.wasmRequests.length = 0;
      const game = await open();
      const { page } = game;
      try {
        const started = Date.now();
        const failed = await pollUntil(() => loadingScreen(page), (s) => s.retry, 'the failure', 15000);
        const took = Date.now() - started;
        assert.equal(failed.text, '게임을 불러오지 못했습니다.');
        if (!cut) assert.ok(took >= STALL_MS, `a stall was waited for (${took} ms)`);
        else assert.ok(took < 5 * STALL_MS, `a broken download is said at once (${took} ms)`);
        console.log(`# a download that ${what} at ${stopAt} bytes: the failure after ${took} ms`);

        site.plan = null;
        await page.locator('#loading-retry').tap();
        await waitForScreen(page, 'the menu after "다시 시도"', onMenu, 20000);
        assert.deepEqual(site.wasmRequests.map((r) => r.from), [0, stopAt], JSON.stringify(site.wasmRequests));
        const problems = game.problems.filter((p) => !/(request failed|ERR_CONTENT_LENGTH_MISMATCH).*\.wasm/.test(p));
        assert.deepEqual(problems, []);
      } finally {
        await game.close();
        site.plan = null;
      }
    });
  }
});
