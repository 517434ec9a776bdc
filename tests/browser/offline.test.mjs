// SPDX-License-Identifier: Apache-2.0
// Installed and offline: the web app manifest and its icons, the site kept whole by
// the service worker after one visit (the game opens and plays with no network),
// and a new build that replaces the kept copy all at once, never file by file,
// leaving the practice log as it was.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import {
  startBrowser, openGame, waitForScreen, screenshot, siteFolder, chromiumPath, CHROMIUM_ARGS, REPO,
  QUESTIONS, onMenu, answerQuestions,
} from './harness.mjs';
import { download, storageSaved } from './log_helpers.mjs';
import { startServer } from './serve.mjs';
import { listSite, serviceWorkerText, writeServiceWorker } from '../../web/offline/make_service_worker.mjs';

const HANG_GUARD = { timeout: 120000 };

// The palette of the game (content/palette.json) as CSS colours, by name.
function palette() {
  const data = JSON.parse(fs.readFileSync(path.join(REPO, 'content', 'palette.json'), 'utf8'));
  const colours = {};
  for (const { name, rgb } of data.game.colors) {
    colours[name] = '#' + rgb.map((v) => v.toString(16).padStart(2, '0')).join('');
  }
  return colours;
}

// Width and height of a PNG file, from its header.
function pngSize(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 'a PNG file');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// A whole level played with Space, to its summary.
async function playLevel(page) {
  await answerQuestions(page, QUESTIONS);
  return waitForScreen(page, 'the level summary', (s) => s.dialog && s.dialog.title === '단계를 마쳤습니다');
}

// Waits until the page is served by an active service worker; its cache names.
async function waitUntilKept(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
  return page.evaluate(() => caches.keys());
}

let env;
before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

describe('the web app manifest', () => {
  test('names the game, starts it standalone in the palette and offers sharp icons at 192 and 512 pixels', HANG_GUARD, async () => {
    const game = await openGame(env);
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', onMenu);
      const href = await page.getAttribute('link[rel="manifest"]', 'href');
      const manifestUrl = new URL(href, env.baseUrl);
      const response = await page.request.get(manifestUrl.href);
      assert.equal(response.status(), 200);
      assert.match(response.headers()['content-type'], /^application\/manifest\+json/);
      const manifest = await response.json();
      const colours = palette();
      assert.equal(manifest.name, '보람솔');
      assert.ok(manifest.short_name && manifest.short_name.length <= 12, 'a short name for under the icon');
      assert.equal(manifest.display, 'standalone');
      assert.equal(manifest.lang, 'ko');
      assert.equal(new URL(manifest.start_url, manifestUrl).href, env.baseUrl, 'starts at the game');
      assert.equal(new URL(manifest.scope, manifestUrl).href, env.baseUrl);
      assert.equal(manifest.background_color, colours.BACKGROUND);
      assert.equal(manifest.theme_color, colours.HEADER);
      assert.equal(await page.getAttribute('meta[name="theme-color"]', 'content'), manifest.theme_color);

      const wanted = new Set(['any 192', 'any 512', 'maskable 512']);
      for (const icon of manifest.icons) {
        const file = await page.request.get(new URL(icon.src, manifestUrl).href);
        assert.equal(file.status(), 200, icon.src);
        assert.equal(file.headers()['content-type'], 'image/png');
        assert.equal(icon.type, 'image/png');
        const { width, height } = pngSize(await file.body());
        assert.equal(`${width}x${height}`, icon.sizes, `${icon.src} is drawn at the size it claims`);
        wanted.delete(`${icon.purpose} ${width}`);
      }
      assert.deepEqual([...wanted], [], 'icons missing from the manifest');
      const touchIcon = await page.request.get(new URL(await page.getAttribute('link[rel="apple-touch-icon"]', 'href'), env.baseUrl).href);
      assert.deepEqual(pngSize(await touchIcon.body()), { width: 180, height: 180 });
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  // In a normal (not private) profile, as a visitor's browser would be.
  test('Chromium finds the game installable', HANG_GUARD, async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-profile-'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath(),
      headless: true,
      args: CHROMIUM_ARGS,
    });
    try {
      const page = await context.newPage();
      await page.goto(env.baseUrl);
      await waitUntilKept(page);
      const cdp = await context.newCDPSession(page);
      assert.deepEqual((await cdp.send('Page.getAppManifest')).errors, []);
      assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    } finally {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  });
});

describe('offline', () => {
  test('after one visit, with the network gone, a reload shows the menu and a game plays', HANG_GUARD, async () => {
    const game = await openGame(env);
    const { page } = game;
    const context = page.context();
    try {
      await waitForScreen(page, 'the menu', onMenu);
      const kept = await waitUntilKept(page);
      assert.equal(kept.length, 1, `one build kept: ${kept}`);

      const online = (await page.request.get(env.baseUrl)).headers();   // from the server itself
      await context.setOffline(true);
      const offline = await page.reload();
      // The kept page is served with the headers the server gave it (its content
      // type, nosniff and, where the server sends one, its security policy).
      assert.ok(offline.fromServiceWorker(), 'the page came from the kept copy');
      for (const header of ['content-type', 'x-content-type-options', 'content-security-policy']) {
        assert.equal(offline.headers()[header], online[header], header);
      }
      await playLevel(page);
      await screenshot(page, 'offline-level-summary');
      // The menu's research page, too.
      const doc = await page.evaluate(async () => {
        const r = await fetch(document.getElementById('menu-doc').getAttribute('href'));
        const text = await r.text();
        return { status: r.status, heading: text.includes('<h1>보람솔이 참고한 연구</h1>') };
      });
      assert.deepEqual(doc, { status: 200, heading: true });

      // As from the home screen: a new window, still with no network.
      const second = await context.newPage();
      await second.goto(env.baseUrl);
      await waitForScreen(second, 'the menu in a new window', onMenu);
      await second.close();
      assert.deepEqual(game.problems, []);
    } finally {
      await context.setOffline(false);
      await game.close();
    }
  });
});

// ---- Updates: two builds of the same site that differ in a few bytes.

// Appends a custom section (ignored by the browser) to a wasm module.
function markWasm(bytes, mark) {
  const name = Buffer.from('boramsol-test-build');
  const payload = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(mark)]);
  return Buffer.concat([bytes, Buffer.from([0, payload.length]), payload]);
}

// A copy of the built site marked as build `mark` in its page, script, style and
// wasm, with its own service worker. Precompressed copies are left out: they
// would hold the unmarked bytes.
function markedSite(folder, mark) {
  fs.cpSync(siteFolder(), folder, {
    recursive: true,
    filter: (src) => !/\.(br|gz)$/.test(src) && path.basename(src) !== 'sw.js',
  });
  const edit = (name, change) => {
    const file = path.join(folder, name);
    fs.writeFileSync(file, change(fs.readFileSync(file)));
  };
  edit('index.html', (b) => Buffer.from(b.toString('utf8').replace('<html lang="ko">', `<html lang="ko" data-site-build="${mark}">`)));
  edit('page.js', (b) => Buffer.concat([b, Buffer.from(`\nwindow.__siteBuildOfScript = '${mark}';\n`)]));
  edit('page.css', (b) => Buffer.concat([b, Buffer.from(`\n/* build ${mark} */\n`)]));
  const wasm = fs.readdirSync(folder).find((n) => n.endsWith('.wasm'));
  edit(wasm, (b) => markWasm(b, mark));
  writeServiceWorker(folder);
  return folder;
}

// The version named in a site's sw.js.
function versionOf(folder) {
  return fs.readFileSync(path.join(folder, 'sw.js'), 'utf8').match(/version: "(\w+)"/)[1];
}

// Which build each of the page's files came from, as the page gets them now.
function buildsSeen(page) {
  return page.evaluate(async () => {
    const text = async (name) => (await fetch(name)).text();
    const wasmName = [...performance.getEntriesByType('resource')].map((e) => e.name).find((n) => n.endsWith('.wasm'));
    const wasm = new Uint8Array(await (await fetch(wasmName)).arrayBuffer());
    return {
      page: document.documentElement.dataset.siteBuild,
      script: window.__siteBuildOfScript,
      style: (await text('page.css')).match(/build (\w)/)[1],
      wasm: String.fromCharCode(wasm[wasm.length - 1]),
      caches: await caches.keys(),
    };
  });
}

// Asks the browser to look for a new build now; gives back what became of it.
function checkForUpdate(page) {
  return page.evaluate(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    await reg.update().catch(() => {});
    const found = reg.installing || reg.waiting;
    if (found && found.state !== 'installed') {
      await new Promise((resolve) => {
        const done = () => { if (found.state === 'installed' || found.state === 'redundant' || found.state === 'activated') resolve(); };
        found.addEventListener('statechange', done);
        done();
      });
    }
    return { waiting: !!reg.waiting, installing: !!reg.installing };
  });
}

function copyInto(from, to, names) {
  for (const name of names) fs.cpSync(path.join(from, name), path.join(to, name), { recursive: true });
}

// What the page keeps in localStorage of the practice log, without each open tab's
// heartbeat (a tab's own sign of life, which goes with the tab).
function localStorageOf(page) {
  return page.evaluate(() => Object.fromEntries(Object.entries(localStorage)
    .filter(([key]) => !key.startsWith('boramsol-tab-beat:'))));
}

describe('updates', () => {
  let work;
  before(() => { work = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-update-')); });
  after(() => { fs.rmSync(work, { recursive: true, force: true }); });

  test('a new build replaces the kept copy as a whole, and the practice log stays as it was', HANG_GUARD, async () => {
    const a = markedSite(path.join(work, 'a'), 'A');
    const b = markedSite(path.join(work, 'b'), 'B');
    const live = path.join(work, 'live');
    fs.cpSync(a, live, { recursive: true });
    const server = startServer(live, 0);
    const baseUrl = (await server.ready).replace('localhost', '127.0.0.1');
    const game = await openGame({ ...env, baseUrl });
    const context = game.page.context();
    try {
      let page = game.page;
      await waitForScreen(page, 'the menu of build A', onMenu);
      await waitUntilKept(page);
      // A practice row in the log (IndexedDB, with its copy in localStorage).
      await playLevel(page);
      await page.click('#dialog-secondary');
      await waitForScreen(page, 'the menu', onMenu);
      await storageSaved(page, 1);
      const logBefore = await localStorageOf(page);
      const fileBefore = (await download(page)).text;
      assert.match(fileBefore, /\r\nkelvory_28_boramsol,stopped,/);
      assert.ok(Object.keys(logBefore).length > 0, 'the game left its copy of the log');
      assert.deepEqual(await buildsSeen(page),
        { page: 'A', script: 'A', style: 'A', wasm: 'A', caches: [`boramsol-site-${versionOf(a)}`] });

      // A server half-way through an upload: B's worker and page, A's wasm and
      // style. The new build does not install; A stays kept whole and plays offline.
      copyInto(b, live, ['sw.js', 'index.html', 'page.js']);
      assert.deepEqual(await checkForUpdate(page), { waiting: false, installing: false });
      await context.setOffline(true);
      await page.reload();
      await waitForScreen(page, 'the menu of build A, offline', onMenu);
      assert.deepEqual(await buildsSeen(page),
        { page: 'A', script: 'A', style: 'A', wasm: 'A', caches: [`boramsol-site-${versionOf(a)}`] });
      await context.setOffline(false);

      // The whole of B uploaded: it installs beside A and waits (another tab of A
      // says it is in a game); the open page still gets A's files.
      await page.evaluate(() => localStorage.setItem('boramsol-needs-build:other-tab', String(Date.now())));
      copyInto(b, live, fs.readdirSync(b));
      assert.deepEqual(await checkForUpdate(page), { waiting: true, installing: false });
      const seen = await buildsSeen(page);
      assert.deepEqual([seen.page, seen.script, seen.style, seen.wasm], ['A', 'A', 'A', 'A']);

      // Once no page of A is open, the game opens as B throughout, A's copy is
      // gone, and the practice log is what it was.
      await page.evaluate(() => localStorage.removeItem('boramsol-needs-build:other-tab'));
      await page.close();
      page = await context.newPage();
      await page.goto(baseUrl);
      await waitForScreen(page, 'the menu of build B', onMenu);
      await page.waitForFunction(async () => (await caches.keys()).length === 1, null, { timeout: 10000, polling: 100 });
      assert.deepEqual(await buildsSeen(page),
        { page: 'B', script: 'B', style: 'B', wasm: 'B', caches: [`boramsol-site-${versionOf(b)}`] });
      assert.deepEqual(await localStorageOf(page), logBefore);
      assert.equal((await download(page)).text, fileBefore, 'the log as the game keeps it in IndexedDB');
      await context.setOffline(true);
      await page.reload();
      await playLevel(page);
      await context.setOffline(false);
    } finally {
      await context.setOffline(false).catch(() => {});
      await context.close();
      await new Promise((resolve) => server.close(resolve));
    }
  });
});

describe('the list of kept files', () => {
  const sha = (text) => crypto.createHash('sha256').update(text).digest('hex');
  let site;
  before(() => {
    site = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-list-'));
    const files = {
      'index.html': '<!doctype html>', 'game.js': 'js', 'game.wasm': 'wasm', 'icons/a.png': 'png',
      'game.wasm.br': 'compressed', 'game.js.gz': 'compressed', 'game.js.map': '{}', '.hidden': 'x',
      'sw.js': 'old worker', 'research.html': '<h1>', 'RESEARCH_BASIS.md': '# md',
    };
    for (const [name, text] of Object.entries(files)) {
      fs.mkdirSync(path.dirname(path.join(site, name)), { recursive: true });
      fs.writeFileSync(path.join(site, name), text);
    }
  });
  after(() => { fs.rmSync(site, { recursive: true, force: true }); });

  test('holds every file of the site once, with its digest, but no compressed copy, map, icon, Markdown or the worker', () => {
    assert.deepEqual(listSite(site), [
      ['game.js', sha('js')], ['game.wasm', sha('wasm')], ['index.html', sha('<!doctype html>')], ['research.html', sha('<h1>')],
    ]);
  });

  test('a new version for one changed byte in any file, the same for the same files', () => {
    const version = () => serviceWorkerText(site).match(/version: "(\w+)"/)[1];
    const first = version();
    assert.equal(version(), first);
    for (const name of ['game.wasm', 'index.html']) {
      const file = path.join(site, name);
      const before = fs.readFileSync(file);
      fs.writeFileSync(file, Buffer.concat([before.subarray(0, before.length - 1), Buffer.from('!')]));
      assert.notEqual(version(), first, `${name} changed`);
      fs.writeFileSync(file, before);
    }
    assert.equal(version(), first);
    // Compressed copies are not part of it.
    fs.writeFileSync(path.join(site, 'game.wasm.br'), 'other');
    assert.equal(version(), first);
  });

  // A build step that adds a file after the list was made would leave it out.
  test('the built site\'s worker lists every file the site holds, as it is now', () => {
    const text = fs.readFileSync(path.join(siteFolder(), 'sw.js'), 'utf8');
    // The worker's code after the list, as the build minified it.
    const code = text.slice(text.indexOf('\n};\n\n') + 5);
    assert.equal(text, serviceWorkerText(siteFolder(), code));
  });

  test('a site without its page is an error, not an empty worker', () => {
    const empty = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-empty-'));
    try {
      assert.throws(() => serviceWorkerText(empty), /no index\.html/);
    } finally {
      fs.rmSync(empty, { recursive: true, force: true });
    }
  });
});
