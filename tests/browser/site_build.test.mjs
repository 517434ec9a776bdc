// SPDX-License-Identifier: Apache-2.0
// The built site as a server hands it out: the game's code under names that carry
// a hash of its bytes, index.html naming them, and precompressed copies that are
// exactly their files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { siteFolder } from './harness.mjs';

const root = siteFolder();
const hash12 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12);

test('index.html names the hashed code, which names the hashed wasm; nothing else of the code is left', () => {
  const names = fs.readdirSync(root);
  const html = fs.readFileSync(path.join(root, 'index.html'), 'utf8');
  const js = /<meta name="boramsol-code" content="(boramsol\.([0-9a-f]{12})\.js)">/.exec(html);
  assert.ok(js, 'index.html loads boramsol.HASH.js');
  const jsBytes = fs.readFileSync(path.join(root, js[1]));
  assert.equal(hash12(jsBytes), js[2], 'the name carries the hash of the bytes');
  const wasm = /"(boramsol\.([0-9a-f]{12})\.wasm)"/.exec(jsBytes.toString('utf8'));
  assert.ok(wasm, 'the code loads boramsol.HASH.wasm');
  assert.equal(hash12(fs.readFileSync(path.join(root, wasm[1]))), wasm[2]);
  const code = names.filter((n) => /^boramsol\./.test(n) && !/\.(br|gz)$/.test(n)).sort();
  assert.deepEqual(code, [js[1], wasm[1]].sort(), 'one build of the code only, no unhashed copy');
});

test('every precompressed copy is its file, and every large text file has both', () => {
  const walk = (dir) => fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? walk(path.join(dir, e.name)) : [path.join(dir, e.name)]);
  const files = walk(root);
  const copies = files.filter((f) => /\.(br|gz)$/.test(f));
  assert.ok(copies.length > 0);
  for (const copy of copies) {
    const plain = copy.slice(0, -3);
    assert.ok(fs.existsSync(plain), `${copy} has its file`);
    const unpack = copy.endsWith('.br') ? zlib.brotliDecompressSync : zlib.gunzipSync;
    assert.deepEqual(unpack(fs.readFileSync(copy)), fs.readFileSync(plain), copy);
  }
  for (const file of files.filter((f) => /\.(html|js|css|wasm)$/.test(f) && fs.statSync(f).size > 4096)) {
    for (const suffix of ['.br', '.gz']) assert.ok(fs.existsSync(file + suffix), `${file}${suffix}`);
  }
});
