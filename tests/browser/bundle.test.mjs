// SPDX-License-Identifier: Apache-2.0
// The site's page script and style sheets as the build bundles them with esbuild
// (cmake/bundle_site.mjs): one script and one sheet made of every module and sheet
// of the page, minified, with the names the page and the game share kept, nothing
// that needs eval, and the worker's code after its list.
//   Run: node --test tests/browser/bundle.test.mjs (needs the built site and
//   web/node_modules, which the site build installs)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { ENTRIES, GENERATED_MODULES, PAGE, WORKER_SOURCE, bundleSite, removeOthers } from '../../cmake/bundle_site.mjs';
import { siteFolder } from './harness.mjs';
import { generatedFolder } from './page_modules.mjs';

const site = siteFolder();
const made = await bundleSite({ generated: generatedFolder() });
const read = (file) => fs.readFileSync(file, 'utf8');

test('the built site holds the bundles of the sources as they are now, the worker\'s code after its list', () => {
  for (const { name } of ENTRIES) assert.equal(read(path.join(site, name)), made[name], name);
  assert.ok(read(path.join(site, 'sw.js')).endsWith(`\n};\n\n${made.worker}`), 'sw.js is the list, then the code');
});

test('every script and style sheet of the page is in a bundle, and each bundle is minified', () => {
  const sources = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (/\.(js|css)$/.test(entry.name)) sources.push(full);
    }
  };
  walk(PAGE);
  // A module nothing imports, or a sheet page.css does not import, never reaches the site.
  const inputs = new Set(made.inputs);
  assert.deepEqual(sources.filter((f) => !inputs.has(f)), [], 'left out of every bundle');

  const size = (files) => files.reduce((sum, f) => sum + fs.statSync(f).size, 0);
  const bytes = (text) => Buffer.byteLength(text);
  const scripts = made.inputs.filter((f) => f.endsWith('.js') && f !== WORKER_SOURCE);
  const sheets = made.inputs.filter((f) => f.endsWith('.css') && !f.endsWith('research.css'));
  assert.ok(bytes(made['page.js']) < 0.4 * size(scripts), 'page.js');
  assert.ok(bytes(made['page.css']) < 0.9 * size(sheets), 'page.css');
  assert.ok(bytes(made.worker) < 0.5 * size([WORKER_SOURCE]), 'the worker');
  for (const name of ['page.js', 'page.css', 'research.css', 'worker']) {
    assert.ok(!made[name].includes('/*'), `${name} keeps no comment`);
    assert.ok(made[name].trim().split('\n').length <= 3, `${name} has no layout`);
  }
  // The research page's sheet carries the palette it imports.
  assert.match(made['research.css'], /^:root\{--white: ?#ffffff;/);
});

test('the page is one module that imports nothing, loaded as a module, with the names the game uses', () => {
  const page = made['page.js'];
  assert.doesNotMatch(page, /(^|[;{}])\s*import\s*[{*"'\w]/, 'no import left');
  const html = read(path.join(site, 'index.html'));
  assert.deepEqual([...html.matchAll(/<script\b[^>]*>/g)].map((m) => m[0]), ['<script type="module" src="page.js">']);
  assert.deepEqual([...html.matchAll(/<link rel="stylesheet" href="([^"]+)">/g)].map((m) => m[1]), ['page.css']);
  // What the game's code calls on the page and reads from it (platform/web_page.cpp),
  // and what the page calls on the game.
  for (const name of ['window.__pellamGameUi=', 'window.__pellamCanvasMetrics=', 'window.Module=', 'consumeAction:',
    'focusCanvas:', 'setState:', '_boramsol_page_closing', '_boramsol_practice_view_begin', 'UTF8ToString']) {
    assert.ok(page.includes(name), name);
  }
  for (const name of ['SITE.version', 'SITE.files']) assert.ok(made.worker.includes(name), name);
});

test('nothing of the page or the worker needs eval (the site\'s policy allows none)', () => {
  for (const name of ['page.js', 'worker']) {
    assert.doesNotMatch(made[name], /\beval\s*\(|\bFunction\s*\(|set(Timeout|Interval)\(\s*["'`]/, name);
  }
});

test('the modules made from content/ are read from the build tree, and one not made stops the bundle by its name', async () => {
  const generated = generatedFolder();
  for (const name of GENERATED_MODULES) {
    assert.ok(made.inputs.includes(path.join(generated, name)), `${name} from ${generated}`);
  }
  const empty = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-generated-'));
  try {
    await assert.rejects(bundleSite({ generated: empty }),
      (error) => error.errors.some((e) => e.text.includes(path.join(empty, 'texts.js')) && /is missing/.test(e.text)));
  } finally {
    fs.rmSync(empty, { recursive: true, force: true });
  }
});

test('a script or style sheet that an earlier build left in the site goes, with its copies', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-bundle-'));
  try {
    const files = ['page.js', 'page.js.br', 'page.css', 'research.css', 'sw.js', 'sw.js.gz', 'boramsol.0123456789ab.js',
      'boramsol.0123456789ab.wasm', 'log_view.js', 'log_view.js.br', 'log_view.css.gz', 'offline.js', 'index.html',
      'research.html', 'favicon.svg'];
    for (const name of files) fs.writeFileSync(path.join(dir, name), name);
    fs.mkdirSync(path.join(dir, 'icons'));
    fs.writeFileSync(path.join(dir, 'icons', 'a.js'), 'kept: not at the top of the site');
    removeOthers(dir);
    assert.deepEqual(fs.readdirSync(dir).sort(), ['boramsol.0123456789ab.js', 'boramsol.0123456789ab.wasm',
      'favicon.svg', 'icons', 'index.html', 'page.css', 'page.js', 'page.js.br', 'research.css', 'research.html',
      'sw.js', 'sw.js.gz']);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
