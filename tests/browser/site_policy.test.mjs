// SPDX-License-Identifier: Apache-2.0
// The site locked down: the page and every other HTML file of the site load no
// inline script, carry the policy also as a meta tag, the page and the service
// worker run under the policy the server sends with them, and the harness fails a
// test on anything the browser blocks.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startBrowser, openGame, waitForScreen, siteFolder } from './harness.mjs';
import { CONTENT_SECURITY_POLICY } from './serve.mjs';

let env;
before(async () => { env = await startBrowser(); });
after(async () => { if (env) await env.close(); });

function htmlFiles(folder) {
  return fs.readdirSync(folder, { withFileTypes: true, recursive: true })
    .filter((e) => e.isFile() && /\.html?$/i.test(e.name))
    .map((e) => path.join(e.parentPath ?? e.path, e.name));
}

test('no HTML file of the site holds inline script or style, and each carries the policy', () => {
  // What a meta tag can carry: the header's policy without frame-ancestors.
  const metaPolicy = CONTENT_SECURITY_POLICY.split('; ').filter((d) => !d.startsWith('frame-ancestors')).join('; ');
  const files = htmlFiles(siteFolder());
  assert.ok(files.some((f) => path.basename(f) === 'index.html'));
  for (const file of files) {
    const html = fs.readFileSync(file, 'utf8');
    const name = path.relative(siteFolder(), file);
    const meta = /<meta\s+http-equiv="Content-Security-Policy"\s+content="([^"]*)"/i.exec(html);
    assert.ok(meta, `${name} has the policy as a meta tag`);
    assert.equal(meta[1], metaPolicy, name);
    for (const script of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)) {
      assert.match(script[1], /\bsrc=/, `${name}: a script without src`);
      assert.equal(script[2].trim(), '', `${name}: a script with inline code`);
    }
    assert.doesNotMatch(html, /<[a-z][^>]*\son[a-z]+\s*=/i, `${name}: an event handler attribute`);
    assert.doesNotMatch(html, /<[a-z][^>]*\sstyle\s*=/i, `${name}: a style attribute`);
    assert.doesNotMatch(html, /<style\b/i, `${name}: a style element`);
    assert.doesNotMatch(html, /(href|src)\s*=\s*"(javascript|data):/i, `${name}: a script or data address`);
  }
});

test('the page is served with the policy and nosniff, and the game runs under them', { timeout: 60000 }, async () => {
  const game = await openGame(env);
  try {
    const response = await game.page.request.get(env.baseUrl);
    assert.equal(response.headers()['content-security-policy'], CONTENT_SECURITY_POLICY);
    assert.equal(response.headers()['x-content-type-options'], 'nosniff');
    await waitForScreen(game.page, 'the menu', (s) => s.menu && !s.loading);
    await game.page.click('#start-button');
    await waitForScreen(game.page, 'the first question', (s) => s.hud && s.blocks.length === 5);
    assert.deepEqual(game.problems, []);
  } finally {
    await game.close();
  }
});

test('anything the policy blocks fails the test that met it', { timeout: 60000 }, async () => {
  const game = await openGame(env);
  await waitForScreen(game.page, 'the menu', (s) => s.menu && !s.loading);
  const ran = await game.page.evaluate(async () => {
    const script = document.createElement('script');
    script.textContent = 'window.__inlineRan = true;';
    document.body.appendChild(script);
    const img = document.createElement('img');
    img.src = 'https://example.invalid/x.png';
    document.body.appendChild(img);
    await new Promise((resolve) => setTimeout(resolve, 300));
    return window.__inlineRan === true;
  });
  assert.equal(ran, false, 'inline script does not run');
  await assert.rejects(game.close(), (error) => {
    assert.match(error.message, /blocked/);
    assert.match(error.message, /inline script/i);
    assert.match(error.message, /example\.invalid/);
    return true;
  });
});

// The worker's policy is the one sent with sw.js (no meta tag reaches a worker): it
// may fetch from nowhere but the site, as the page may not. Another origin of the
// same server is asked, so that only the policy can refuse it.
test('the service worker is served with the policy and runs under it', { timeout: 60000 }, async () => {
  const game = await openGame(env);
  const context = game.page.context();
  let seen;
  let closing;
  try {
    const response = await game.page.request.get(new URL('sw.js', env.baseUrl).href);
    assert.equal(response.headers()['content-security-policy'], CONTENT_SECURITY_POLICY);
    assert.equal(response.headers()['x-content-type-options'], 'nosniff');
    await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
    const worker = context.serviceWorkers()[0] || await context.waitForEvent('serviceworker');
    const elsewhere = new URL('favicon.svg', env.baseUrl.replace('127.0.0.1', 'localhost')).href;
    const fetchElsewhere = async (address) => {
      const refused = [];
      self.addEventListener('securitypolicyviolation', (e) => refused.push(e.effectiveDirective));
      let outcome;
      try {
        outcome = (await fetch(address, { mode: 'no-cors' })).type;
      } catch (error) {
        outcome = error.name;
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
      return { outcome, refusedBy: [...new Set(refused)] };
    };
    seen = {
      worker: await worker.evaluate(fetchElsewhere, elsewhere),
      page: await game.page.evaluate(fetchElsewhere, elsewhere),
    };
  } finally {
    closing = await game.close().then(() => null, (error) => error);
  }
  const refused = { outcome: 'TypeError', refusedBy: ['connect-src'] };
  assert.deepEqual(seen.worker, refused, 'the worker');
  assert.deepEqual(seen.page, refused, 'the page');
  // Those refusals are reports of something blocked, which fail the closing.
  assert.match(closing?.message ?? 'closed without a report', /blocked[\s\S]*localhost[\s\S]*Content Security Policy/);
});
