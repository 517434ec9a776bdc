// SPDX-License-Identifier: Apache-2.0
// What the browser build's .wasm holds, by part: the bytes of each function's code
// summed per library it came from, the data (texts, tables, the font) and the rest,
// each also as the brotli bytes of that part alone, so that a part that grows shows.
//
//   node bench/wasm_parts.mjs WASM SYMBOLS [PART=ARCHIVE ...]
//
// SYMBOLS is the linker's map of function numbers to names (em++ --emit-symbol-map);
// each PART=ARCHIVE names a static library whose defined functions belong to PART
// (read with llvm-nm; the first part that defines a name has it), except that every
// function in std:: is the C++ library's, its templates included. Functions of no
// listed archive are the runtime's (C library, allocator, exceptions, Asyncify's and the JavaScript imports'
// glue). Prints one line per part; exits 2 when it cannot read its inputs.
import fs from 'node:fs';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { isRunAsScript } from '../cmake/site_files.mjs';

// The sections of a module: [{ id, name, start, end }] (start, end: the payload).
export function wasmSections(bytes) {
  if (bytes.length < 8 || bytes.readUInt32LE(0) !== 0x6d736100) throw new Error('not a WebAssembly module');
  const sections = [];
  let p = 8;
  const leb = () => {
    let value = 0, shift = 0, byte;
    do {
      if (p >= bytes.length) throw new Error('truncated module');
      byte = bytes[p++];
      value += (byte & 0x7f) * 2 ** shift;
      shift += 7;
    } while (byte & 0x80);
    return value;
  };
  while (p < bytes.length) {
    const id = bytes[p++];
    const size = leb();
    const start = p;
    let name = '';
    if (id === 0) {
      const n = leb();
      name = bytes.subarray(p, p + n).toString();
    }
    if (start + size > bytes.length) throw new Error('truncated module');
    sections.push({ id, name, start, end: start + size, leb: (at) => { p = at; const v = leb(); return [v, p]; } });
    p = start + size;
  }
  return sections;
}

// The number of imported functions and each defined function's body, by function number.
export function functionBodies(bytes) {
  const sections = wasmSections(bytes);
  let imported = 0;
  const importSection = sections.find((s) => s.id === 2);
  if (importSection) {
    let [count, p] = importSection.leb(importSection.start);
    for (let i = 0; i < count; i++) {
      let n;
      [n, p] = importSection.leb(p); p += n;   // module
      [n, p] = importSection.leb(p); p += n;   // field
      const kind = bytes[p++];
      if (kind === 0) { [, p] = importSection.leb(p); imported++; }
      else if (kind === 1) { p++; const flags = bytes[p++]; [, p] = importSection.leb(p); if (flags & 1) [, p] = importSection.leb(p); }
      else if (kind === 2) { const flags = bytes[p++]; [, p] = importSection.leb(p); if (flags & 1) [, p] = importSection.leb(p); }
      else if (kind === 3) { p += 2; }
      else throw new Error(`unknown import kind ${kind}`);
    }
  }
  const code = sections.find((s) => s.id === 10);
  const bodies = [];
  if (code) {
    let [count, p] = code.leb(code.start);
    for (let i = 0; i < count; i++) {
      let size;
      [size, p] = code.leb(p);
      bodies.push({ index: imported + i, start: p, end: p + size });
      p += size;
    }
  }
  return { sections, bodies };
}

function definedNames(archive, nm) {
  const out = execFileSync(nm, ['--defined-only', '--demangle', '--format=just-symbols', archive],
    { encoding: 'utf8', maxBuffer: 64 << 20, stdio: ['ignore', 'pipe', 'ignore'] });
  return new Set(out.split('\n').filter(Boolean));
}

const SECTION_NAMES = { 1: 'types', 2: 'imports', 3: 'functions', 4: 'tables', 5: 'memory', 6: 'globals',
  7: 'exports', 8: 'start', 9: 'elements', 10: 'code', 11: 'data', 12: 'data count', 13: 'tags' };

const brotli = (buffer) => zlib.brotliCompressSync(buffer, {
  params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: buffer.length },
}).length;

// { total, brotli, parts: [{ name, bytes, brotli, functions }] }, parts in the
// order given, then the C++ library, the runtime, the data and the module's other
// sections.
export function wasmParts(wasmFile, symbolsFile, archives, nm) {
  const bytes = fs.readFileSync(wasmFile);
  const names = new Map();
  for (const line of fs.readFileSync(symbolsFile, 'utf8').split('\n')) {
    const colon = line.indexOf(':');
    // The map writes a name's spaces, commas and brackets as \XX (hex).
    if (colon > 0) names.set(Number(line.slice(0, colon)),
      line.slice(colon + 1).replace(/\\([0-9a-f]{2})/g, (m, hex) => String.fromCharCode(parseInt(hex, 16))));
  }
  const owners = archives.map(({ part, archive }) => ({ part, names: definedNames(archive, nm) }));
  const order = [...new Set(archives.map((a) => a.part)), 'C++ library', 'runtime'];
  const chunks = new Map(order.map((p) => [p, []]));
  const counts = new Map(order.map((p) => [p, 0]));
  const { sections, bodies } = functionBodies(bytes);
  for (const body of bodies) {
    const name = names.get(body.index) || '';
    // The C++ library's templates count as the library's, whichever code made them.
    let part = /^([\w*& ]+ )?std::/.test(name) ? 'C++ library' : owners.find((o) => o.names.has(name))?.part;
    if (!part) part = 'runtime';
    chunks.get(part).push(bytes.subarray(body.start, body.end));
    counts.set(part, counts.get(part) + 1);
  }
  const parts = order.map((name) => {
    const all = Buffer.concat(chunks.get(name));
    return { name: `code: ${name}`, bytes: all.length, brotli: brotli(all), functions: counts.get(name) };
  });
  const data = Buffer.concat(sections.filter((s) => s.id === 11).map((s) => bytes.subarray(s.start, s.end)));
  parts.push({ name: 'data (texts, tables, the font)', bytes: data.length, brotli: brotli(data) });
  const rest = Buffer.concat(sections.filter((s) => s.id !== 10 && s.id !== 11).map((s) => bytes.subarray(s.start, s.end)));
  parts.push({ name: `other sections (${[...new Set(sections.filter((s) => s.id !== 10 && s.id !== 11)
    .map((s) => SECTION_NAMES[s.id] || s.name))].join(', ')})`, bytes: rest.length, brotli: brotli(rest) });
  return { total: bytes.length, brotli: brotli(bytes), parts };
}

export function printParts(result, indent = '  ') {
  const kb = (n) => (n / 1024).toFixed(1).padStart(7);
  console.log(`${indent}.wasm ${kb(result.total)} KB, brotli ${kb(result.brotli)} KB (each part alone below)`);
  for (const p of result.parts) {
    console.log(`${indent}  ${kb(p.bytes)} KB  brotli ${kb(p.brotli)} KB  ${p.name}` +
      (p.functions !== undefined ? ` (${p.functions} functions)` : ''));
  }
}

if (isRunAsScript(import.meta.url)) {
  const [wasm, symbols, ...rest] = process.argv.slice(2);
  const nm = process.env.LLVM_NM || 'llvm-nm';
  try {
    if (!wasm || !symbols) throw new Error('usage: wasm_parts.mjs WASM SYMBOLS [PART=ARCHIVE ...]');
    const archives = rest.map((arg) => {
      const eq = arg.indexOf('=');
      if (eq <= 0) throw new Error(`not PART=ARCHIVE: ${arg}`);
      return { part: arg.slice(0, eq), archive: arg.slice(eq + 1) };
    });
    printParts(wasmParts(wasm, symbols, archives, nm));
  } catch (error) {
    console.error(`wasm_parts: ${error.message}`);
    process.exit(2);
  }
}
