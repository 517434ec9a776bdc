// SPDX-License-Identifier: Apache-2.0
// The core of the browser suite in WebKit, WebKitGTK's MiniBrowser driven by
// WebKitWebDriver in a virtual X screen (engines_core.mjs, engines.mjs): the stand-in
// for Safari on a Mac, an iPhone and an iPad, whose engine it shares.
import { coreCases, storageCases } from './engines_core.mjs';
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { engineMissing, startXvfb } from './engines.mjs';
import { siteFolder, HERE } from './harness.mjs';
import { startServer } from './serve.mjs';

coreCases('webkit');
storageCases('webkit');

// ---- At a phone's width, in a WebKitGTK window of its own (webkit_window.py):
// MiniBrowser is never narrower than 447 pixels.

const run = promisify(execFile);
const PYTHON = '/usr/bin/python3';

// The menu's subtitle, line by line, once the menu is ready; null before.
const SUBTITLE_LINES = `(() => {
  const menu = document.getElementById('menu');
  const overlay = document.getElementById('overlay');
  if (!menu || menu.hidden || overlay.classList.contains('starting')) return null;
  const node = document.getElementById('menu-subtitle').firstChild;
  const range = document.createRange();
  const lines = [];
  let top = null;
  for (let i = 0; i < node.length; i++) {
    range.setStart(node, i);
    range.setEnd(node, i + 1);
    const r = range.getClientRects()[0];
    if (!r) continue;
    if (top === null || r.top > top + 2) { lines.push(''); top = r.top; }
    lines[lines.length - 1] += node.data[i];
  }
  return { lines: lines.map((l) => l.trim()), width: innerWidth,
           compact: document.documentElement.classList.contains('compact') };
})()`;

function windowMissing() {
  const missing = engineMissing('webkit');
  if (missing) return missing;
  try {
    fs.accessSync(PYTHON, fs.constants.X_OK);
  } catch {
    return `${PYTHON} is missing`;
  }
  return '';
}

// A virtual screen and the site served for the describe block it is called in;
// the function it gives opens a window of webkit_window.py on the site (width ×
// height, its profile in `folder`) until `script` returns something, and gives that.
function ownWindows() {
  let server;
  let x;
  let baseUrl;
  before(async () => {
    x = await startXvfb();
    server = startServer(siteFolder(), 0);
    await new Promise((resolve) => server.once('listening', resolve));
    baseUrl = `http://127.0.0.1:${server.address().port}/`;
  });
  after(async () => {
    if (server) await new Promise((resolve) => server.close(resolve));
    if (x) x.stop();
  });
  return async (width, height, folder, script) => {
    const { stdout } = await run(PYTHON, [path.join(HERE, 'webkit_window.py'), baseUrl, String(width), String(height),
      folder, script, '40'], { env: { ...process.env, DISPLAY: x.display }, timeout: 50000 });
    return JSON.parse(stdout.trim().split('\n').pop());
  };
}

describe('webkit: at a phone\'s width, in a window of its own', { skip: windowMissing() || false }, () => {
  const openWindow = ownWindows();

  for (const [width, height] of [[390, 844], [360, 780]]) {
    test(`the menu's subtitle at ${width} px leaves no word alone on a line`, { timeout: 60000 }, async () => {
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-webkit-window-'));
      try {
        const shown = await openWindow(width, height, folder, SUBTITLE_LINES);
        assert.equal(shown.width, width, 'the window is as narrow as a phone');
        assert.equal(shown.compact, true);
        assert.ok(shown.lines.every((line) => line.split(' ').length >= 2), `a word alone: ${JSON.stringify(shown.lines)}`);
      } finally {
        fs.rmSync(folder, { recursive: true, force: true });
      }
    });
  }
});

// A game started and left with Escape, then the store settled: the log file's text.
// Polled by webkit_window.py, so it goes one step further at each call.
const PLAY_AND_LEAVE = `(() => {
  const $ = (id) => document.getElementById(id);
  const store = window.Module && window.Module.boramsolLogStorage;
  const menuReady = $('menu') && !$('menu').hidden && !$('overlay').classList.contains('starting');
  const settled = store && store.state === 2 && !store.busy && !store.again;
  window.__step = window.__step || 0;
  if (window.__step === 0 && menuReady && settled) {
    $('start-button').click();
    window.__step = 1;
  } else if (window.__step === 1 && !$('hud').hidden) {
    // The question takes no key in the moment after it shows.
    window.__hudAt = window.__hudAt || Date.now();
    if (Date.now() - window.__hudAt < 700) return null;
    for (const type of ['keydown', 'keyup']) {
      window.dispatchEvent(new KeyboardEvent(type, { key: 'Escape', code: 'Escape', keyCode: 27, which: 27, bubbles: true }));
    }
    window.__step = 2;
  } else if (window.__step === 2 && menuReady && settled) {
    return String.fromCharCode(...window.Module.FS.readFile('/session_logs/kelvory_28_boramsol_sessions.csv'));
  }
  return null;
})()`;

// The log file's text once the store has settled on the menu ('' without a file).
const KEPT_FILE = `(() => {
  const $ = (id) => document.getElementById(id);
  const store = window.Module && window.Module.boramsolLogStorage;
  if (!$('menu') || $('menu').hidden || !store || store.state !== 2 || store.busy || store.again) return null;
  try {
    return String.fromCharCode(...window.Module.FS.readFile('/session_logs/kelvory_28_boramsol_sessions.csv'));
  } catch (e) {
    return '';
  }
})()`;

describe('webkit: a browser quit and started again, in a window of its own with a kept profile', { skip: windowMissing() || false }, () => {
  const openWindow = ownWindows();

  test('the log kept in one run is there, byte for byte, in the next', { timeout: 90000 }, async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-webkit-profile-'));
    const open = (script) => openWindow(1440, 900, folder, script);
    try {
      const written = await open(PLAY_AND_LEAVE);
      assert.match(written, /\r\nkelvory_28_boramsol,stopped,[^\r\n]+\r\n$/, 'one stopped row');
      assert.equal(await open(KEPT_FILE), written, 'the same bytes after the browser started again');
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});
