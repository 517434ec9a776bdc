// SPDX-License-Identifier: Apache-2.0
// The static server of the browser build: types, index pages, no way out of its
// root, the site's security headers, precompressed files and caching.
//   Run: node --test tests/browser/serve.test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import zlib from 'node:zlib';

import { startServer, CONTENT_SECURITY_POLICY, LONG_CACHE, REVALIDATE } from './serve.mjs';

let top, server, port;

// top/secret.txt lies beside the served root top/site/.
before(async () => {
  top = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-check-'));
  const root = path.join(top, 'site');
  fs.mkdirSync(path.join(root, 'sub'), { recursive: true });
  const files = {
    'index.html': '<!doctype html>home', 'boramsol.js': 'js', 'boramsol.wasm': '\0asm',
    'page.css': 'css', 'icon.png': 'png', 'data.json': '{}', 'sub/index.html': 'sub home',
    'notes.xyz': 'other', 'sw.js': 'worker', 'sub/sw.js': 'not the worker', 'favicon.svg': '<svg/>',
  };
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(root, name), text);
  // A hashed file with both precompressed copies, one with gzip only.
  const big = 'boramsol game code '.repeat(200);
  fs.writeFileSync(path.join(root, 'boramsol.0123456789ab.js'), big);
  fs.writeFileSync(path.join(root, 'boramsol.0123456789ab.js.br'), zlib.brotliCompressSync(big));
  fs.writeFileSync(path.join(root, 'boramsol.0123456789ab.js.gz'), zlib.gzipSync(big));
  fs.writeFileSync(path.join(root, 'page.css.gz'), zlib.gzipSync('css'));
  fs.writeFileSync(path.join(top, 'secret.txt'), 'secret');
  fs.symlinkSync(path.join(top, 'secret.txt'), path.join(root, 'link.txt'));
  server = startServer(root, 0);
  await server.ready;
  port = server.address().port;
});

after(() => {
  server?.close();
  fs.rmSync(top, { recursive: true, force: true });
});

// The raw request path goes out unchanged (fetch would normalise "..").
function request(urlPath, method = 'GET', headers = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: urlPath, method, headers }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => { chunks.push(chunk); });
      res.on('end', () => {
        const raw = Buffer.concat(chunks);
        resolve({
          status: res.statusCode, type: res.headers['content-type'], headers: res.headers,
          raw, body: raw.toString('latin1'),
        });
      });
    });
    req.on('error', reject);
    req.end();
  });
}

test('serves each file with its type, and index.html for folders', async () => {
  const cases = [
    ['/', 200, 'text/html; charset=utf-8', '<!doctype html>home'],
    ['/index.html?v=2#top', 200, 'text/html; charset=utf-8', '<!doctype html>home'],
    ['/boramsol.js', 200, 'text/javascript; charset=utf-8', 'js'],
    ['/boramsol.wasm', 200, 'application/wasm', '\0asm'],
    ['/page.css', 200, 'text/css; charset=utf-8', 'css'],
    ['/icon.png', 200, 'image/png', 'png'],
    ['/data.json', 200, 'application/json; charset=utf-8', '{}'],
    ['/notes.xyz', 200, 'application/octet-stream', 'other'],
    ['/sub/', 200, 'text/html; charset=utf-8', 'sub home'],
    ['/sub', 200, 'text/html; charset=utf-8', 'sub home'],
    ['/missing.js', 404],
  ];
  for (const [urlPath, status, type, body] of cases) {
    const res = await request(urlPath);
    assert.equal(res.status, status, urlPath);
    if (type) assert.equal(res.type, type, urlPath);
    if (body !== undefined) assert.equal(res.body, body, urlPath);
  }
});

test('never serves anything outside its root', async () => {
  const escapes = [
    '/../secret.txt', '/sub/../../secret.txt', '/%2e%2e/secret.txt', '/..%2fsecret.txt',
    '/sub/%2e%2e%2f%2e%2e%2fsecret.txt', '/..%5csecret.txt', '/link.txt', '/%00index.html',
    '/%E0%A4%A', 'secret.txt',
  ];
  for (const urlPath of escapes) {
    const res = await request(urlPath);
    assert.ok([400, 404].includes(res.status), `${urlPath}: ${res.status}`);
    assert.doesNotMatch(res.body, /secret/, urlPath);
  }
});

test('answers HEAD without a body and refuses other methods', async () => {
  const head = await request('/boramsol.wasm', 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.type, 'application/wasm');
  assert.equal(head.body, '');
  assert.equal((await request('/index.html', 'POST')).status, 405);
});

test('pages, the worker and error texts carry the policy; every answer carries nosniff', async () => {
  const cases = [
    // [path, method, policy sent]
    ['/', 'GET', true], ['/sub/index.html', 'HEAD', true], ['/favicon.svg', 'GET', true], ['/sw.js', 'GET', true],
    ['/missing.js', 'GET', true], ['/index.html', 'POST', true], ['/../secret.txt', 'GET', true],
    // What a page or the worker loads runs under their policy: none of its own.
    ['/boramsol.js', 'GET', false], ['/boramsol.0123456789ab.js', 'GET', false], ['/boramsol.wasm', 'HEAD', false],
    ['/page.css', 'GET', false], ['/icon.png', 'GET', false], ['/data.json', 'GET', false], ['/sub/sw.js', 'GET', false],
  ];
  for (const [urlPath, method, policy] of cases) {
    const res = await request(urlPath, method);
    assert.equal(res.headers['content-security-policy'], policy ? CONTENT_SECURITY_POLICY : undefined,
      `${method} ${urlPath}`);
    assert.equal(res.headers['x-content-type-options'], 'nosniff', `${method} ${urlPath}`);
  }
  for (const directive of ["default-src 'self'", "script-src 'self' 'wasm-unsafe-eval'", "object-src 'none'",
    "base-uri 'none'", "frame-ancestors 'none'"]) {
    assert.ok(CONTENT_SECURITY_POLICY.split('; ').includes(directive), directive);
  }
});

test('sends the precompressed copy the browser accepts, with Content-Encoding and Vary', async () => {
  const plain = fs.readFileSync(path.join(top, 'site', 'boramsol.0123456789ab.js'));
  const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: (b) => b };
  const cases = [
    // [path, Accept-Encoding, encoding sent, Vary sent]
    ['/boramsol.0123456789ab.js', 'gzip, deflate, br', 'br', true],
    ['/boramsol.0123456789ab.js', 'gzip', 'gzip', true],
    ['/boramsol.0123456789ab.js', 'br;q=0, gzip;q=0.5', 'gzip', true],
    ['/boramsol.0123456789ab.js', '*', 'br', true],
    ['/boramsol.0123456789ab.js', 'identity', undefined, true],
    ['/boramsol.0123456789ab.js', undefined, undefined, true],
    ['/page.css', 'br, gzip', 'gzip', true],
    ['/page.css', 'br', undefined, true],
    ['/boramsol.js', 'br, gzip', undefined, false],
  ];
  for (const [urlPath, accept, encoding, vary] of cases) {
    const res = await request(urlPath, 'GET', accept === undefined ? {} : { 'Accept-Encoding': accept });
    const what = `${urlPath} with ${accept}`;
    assert.equal(res.status, 200, what);
    assert.equal(res.headers['content-encoding'], encoding, what);
    assert.equal(res.headers.vary, vary ? 'Accept-Encoding' : undefined, what);
    assert.equal(Number(res.headers['content-length']), res.raw.length, what);
    const body = decode[encoding](res.raw);
    if (urlPath.startsWith('/boramsol.0123456789ab')) assert.deepEqual(body, plain, what);
    else if (urlPath === '/page.css') assert.equal(body.toString(), 'css', what);
    // The type is the file's own, never that of its compressed copy.
    assert.match(res.type, urlPath.endsWith('.css') ? /^text\/css/ : /^text\/javascript/, what);
  }
});

test('hashed names are cached for long, the rest is revalidated by its tag', async () => {
  const hashed = await request('/boramsol.0123456789ab.js', 'GET', { 'Accept-Encoding': 'br' });
  assert.equal(hashed.headers['cache-control'], LONG_CACHE);
  for (const urlPath of ['/', '/index.html', '/boramsol.wasm', '/page.css']) {
    const res = await request(urlPath);
    assert.equal(res.headers['cache-control'], REVALIDATE, urlPath);
    const tag = res.headers.etag;
    assert.ok(tag, urlPath);
    const again = await request(urlPath, 'GET', { 'If-None-Match': tag });
    assert.equal(again.status, 304, urlPath);
    assert.equal(again.body, '', urlPath);
    // The same headers as the full answer would have.
    assert.equal(again.headers['content-security-policy'], res.headers['content-security-policy'], urlPath);
    assert.equal(again.headers['x-content-type-options'], 'nosniff', urlPath);
    assert.equal((await request(urlPath, 'GET', { 'If-None-Match': 'W/"other"' })).status, 200, urlPath);
  }
  // Each encoding has a tag of its own, so a cache never mixes them up.
  const gz = await request('/boramsol.0123456789ab.js', 'GET', { 'Accept-Encoding': 'gzip' });
  assert.notEqual(gz.headers.etag, hashed.headers.etag);
});
