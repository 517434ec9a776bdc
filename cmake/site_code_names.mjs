// SPDX-License-Identifier: Apache-2.0
// Puts the game's code into the site under names that carry a hash of its bytes,
// boramsol.HASH.wasm and boramsol.HASH.js, and writes the site's index.html naming
// them, so that a server may let browsers keep them for a long time while
// index.html is asked for anew at every visit (cmake/WebSite.cmake).
//
//   node cmake/site_code_names.mjs CODE_FOLDER INDEX_HTML SITE_FOLDER
//
// CODE_FOLDER holds the linker's boramsol.js and boramsol.wasm. Older hashed copies
// in SITE_FOLDER (and their precompressed .br and .gz) are removed, so the site
// holds the files of one build only.
import fs from 'node:fs';
import path from 'node:path';
import { isRunAsScript, sha256Hex, writeIfChanged } from './site_files.mjs';

export function hashedName(base, ext, bytes) {
  return `${base}.${sha256Hex(bytes).slice(0, 12)}.${ext}`;
}

// Replaces the one occurrence of `from` in `text`; throws when there is not exactly one.
function replaceOnce(text, from, to, where) {
  const parts = text.split(from);
  if (parts.length !== 2) throw new Error(`${where}: expected "${from}" once, found it ${parts.length - 1} times`);
  return parts.join(to);
}

export function nameSiteCode(codeDir, indexHtml, siteDir) {
  const wasm = fs.readFileSync(path.join(codeDir, 'boramsol.wasm'));
  const wasmName = hashedName('boramsol', 'wasm', wasm);
  const js = replaceOnce(fs.readFileSync(path.join(codeDir, 'boramsol.js'), 'utf8'),
    '"boramsol.wasm"', JSON.stringify(wasmName), 'boramsol.js');
  const jsName = hashedName('boramsol', 'js', js);
  const html = replaceOnce(fs.readFileSync(indexHtml, 'utf8'), 'content="boramsol.js"', `content="${jsName}"`,
    indexHtml);

  fs.mkdirSync(siteDir, { recursive: true });
  const keep = new Set([wasmName, jsName]);
  for (const name of fs.readdirSync(siteDir)) {
    // Also the unhashed names that older builds put there.
    const m = /^(boramsol\.(?:[0-9a-f]{12}\.)?(?:js|wasm))(?:\.br|\.gz)?$/.exec(name);
    if (m && !keep.has(m[1])) fs.rmSync(path.join(siteDir, name));
  }
  const write = (name, data) => writeIfChanged(path.join(siteDir, name), data);
  write(wasmName, wasm);
  write(jsName, js);
  write('index.html', html);
  return { wasmName, jsName };
}

if (isRunAsScript(import.meta.url)) {
  const [codeDir, indexHtml, siteDir] = process.argv.slice(2);
  if (!codeDir || !indexHtml || !siteDir) {
    console.error('site_code_names: usage: site_code_names.mjs CODE_FOLDER INDEX_HTML SITE_FOLDER');
    process.exit(2);
  }
  try {
    nameSiteCode(codeDir, indexHtml, siteDir);
  } catch (error) {
    console.error(`site_code_names: ${error.message}`);
    process.exit(1);
  }
}
