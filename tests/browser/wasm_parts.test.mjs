// SPDX-License-Identifier: Apache-2.0
// The benchmark's reading of the .wasm by part (bench/wasm_parts.mjs), on a module
// written out by hand: imports that are not functions must not shift the function
// numbers, each body is counted once at its size, the linker map's escaped names
// are read back, and a file that is not a whole module is an error, not a figure.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { functionBodies, wasmParts } from '../../bench/wasm_parts.mjs';

const section = (id, payload) => [id, payload.length, ...payload];
const name = (text) => [text.length, ...Buffer.from(text)];
// Imports: a function, then a memory; two functions of 2 and 5 bytes; 3 bytes of data.
const MODULE = Buffer.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
  ...section(1, [1, 0x60, 0, 0]),
  ...section(2, [2, ...name('m'), ...name('f'), 0, 0, ...name('m'), ...name('mem'), 2, 1, 1, 2]),
  ...section(3, [2, 0, 0]),
  ...section(10, [2, 2, 0x00, 0x0b, 5, 0x00, 0x01, 0x01, 0x01, 0x0b]),
  ...section(11, [1, 0, 0x41, 0, 0x0b, 3, 0x61, 0x62, 0x63]),
]);

test('function numbers start after the imported functions only, each body at its size', () => {
  const { bodies } = functionBodies(MODULE);
  assert.deepEqual(bodies.map((b) => [b.index, b.end - b.start]), [[1, 2], [2, 5]]);
});

test('the map\'s escaped names are read back: std:: is the C++ library\'s, the rest the runtime\'s', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-wasm-parts-'));
  try {
    const wasm = path.join(dir, 'm.wasm');
    const symbols = path.join(dir, 'm.js.symbols');
    fs.writeFileSync(wasm, MODULE);
    fs.writeFileSync(symbols, '0:f\n1:void\\20std::__2::__sort<int*>\\28int*\\2c\\20int*\\29\n2:memcpy\n');
    const result = wasmParts(wasm, symbols, [], 'llvm-nm');
    const bytes = Object.fromEntries(result.parts.map((p) => [p.name.split(' (')[0], p.bytes]));
    assert.equal(bytes['code: C++ library'], 2);
    assert.equal(bytes['code: runtime'], 5);
    assert.equal(bytes.data, 9);
    assert.equal(result.total, MODULE.length);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a file that is not a whole module is an error', () => {
  for (const bytes of [Buffer.from('not wasm'), MODULE.subarray(0, MODULE.length - 4), Buffer.alloc(0)]) {
    assert.throws(() => functionBodies(bytes), /WebAssembly|truncated/);
  }
});
