// The static server of the browser build: types, index pages, and no way out of
// its root.   Run: node --test tests/browser/check_serve.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { startServer } from './serve.mjs';

let top, server, port;

// top/secret.txt lies beside the served root top/site/.
before(async () => {
  top = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-check-'));
  const root = path.join(top, 'site');
  fs.mkdirSync(path.join(root, 'sub'), { recursive: true });
  const files = {
    'index.html': '<!doctype html>home', 'boramsol.js': 'js', 'boramsol.wasm': '\0asm',
    'page.css': 'css', 'icon.png': 'png', 'data.json': '{}', 'sub/index.html': 'sub home',
    'notes.xyz': 'other',
  };
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(root, name), text);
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
function request(urlPath, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: urlPath, method }, (res) => {
      let body = '';
      res.setEncoding('latin1');
      res.on('data', (chunk) => { body += chunk; });
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body }));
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
