// SPDX-License-Identifier: Apache-2.0
// A Chromium of our own on a persistent profile, driven over the DevTools protocol,
// that a test can kill outright (SIGKILL of the browser and all its processes, as a
// crash or a phone ending the browser would) and start again on the same profile.
// Shared by the log fault tests and the long runs of bench/log_kill_bench.mjs.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { chromium } from 'playwright-core';
import { chromiumPath, CHROMIUM_ARGS, siteFolder } from './harness.mjs';
import { startServer } from './serve.mjs';
import { FILE_NAME, HEADER } from './log_helpers.mjs';

export const LOG_PATH = `/session_logs/${FILE_NAME}`;

// The site's server, for one origin across the browser's restarts.
export async function startSite() {
  const server = startServer(siteFolder(), 0);
  await new Promise((resolve, reject) => {
    server.once('listening', resolve);
    server.once('error', reject);
  });
  return { baseUrl: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

export function newProfile() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-profile-'));
}

// Chromium on `profile`; { browser, context, page, kill(), close() }.
export async function startChromium(profile) {
  // As root (a test machine), Chromium runs only without its sandbox, as Playwright runs it.
  const sandbox = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const child = spawn(chromiumPath(), [...CHROMIUM_ARGS, ...sandbox, `--user-data-dir=${profile}`,
    '--remote-debugging-port=0', 'about:blank'], { detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
  const wsUrl = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`no DevTools address from Chromium: ${text}`)), 20000);
    child.stderr.on('data', (chunk) => {
      text += chunk;
      const m = text.match(/DevTools listening on (ws:\/\/\S+)/);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.once('exit', (code) => { clearTimeout(timer); reject(new Error(`Chromium ended (${code}): ${text}`)); });
  });
  child.stderr.resume();
  const browser = await chromium.connectOverCDP(wsUrl);
  const context = browser.contexts()[0];
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const kill = async () => {
    try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone already */ }
    await exited;
  };
  return {
    browser,
    context,
    kill,
    async close() {
      try { await browser.close(); } catch { /* killed */ }
      await kill();
    },
  };
}

// The game in a new tab of `chromium`, its menu shown.
export async function openOn(chromium, baseUrl) {
  const page = await chromium.context.newPage();
  const problems = [];
  page.on('pageerror', (err) => problems.push(`page error: ${err.message}`));
  await page.goto(baseUrl);
  await page.waitForFunction(() => window.__pellamGameUi);
  page.problems = problems;
  return page;
}

// The stored log is loaded (kept, or given up), with the games in play that
// tabs gone before left behind.
export function loaded(page) {
  return page.waitForFunction(() => {
    const s = window.Module && window.Module.boramsolLogStorage;
    return s && (s.state === 2 || s.state === 3) && !s.busy && !s.judging && !s.again;
  }, null, { timeout: 30000 });
}

// The tab's log file as the game has it (one character per byte).
export function fileOf(page) {
  return page.evaluate((file) => {
    try {
      const bytes = window.Module.FS.readFile(file);
      let text = '';
      for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
      return text;
    } catch (e) {
      return '';
    }
  }, LOG_PATH);
}

// `count` rows of a log as the game writes them, days apart, each distinct.
export function rowsOf(count, from = 0) {
  const rows = [];
  const base = Date.UTC(2020, 0, 1);
  for (let i = from; i < from + count; i++) {
    const t = new Date(base + i * 3600 * 1000).toISOString().slice(0, 19);
    rows.push(`kelvory_28_boramsol,stopped,${t},${t},0,ko,0,${i % 100},0,0,0,${i % 100}\r\n`);
  }
  return rows.join('');
}
export function logOf(rows) {
  return `${HEADER}\r\n${rows}`;
}

// The log as the build before this one stored it: the whole file in one record of
// the folder's database ("/session_logs", store FILE_DATA, the file's path as key).
export function storeAsEarlierBuild(page, text) {
  return page.evaluate(([file, text]) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/session_logs', 21);
    open.onupgradeneeded = () => {
      const files = open.result.createObjectStore('FILE_DATA');
      files.createIndex('timestamp', 'timestamp', { unique: false });
    };
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      const tx = db.transaction(['FILE_DATA'], 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206, contents: bytes, tabs: {} }, file);
      tx.oncomplete = () => { db.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), [LOG_PATH, text]);
}

// A blank page of the site's origin (no game), to prepare its storage.
export async function blankOn(chromium, baseUrl) {
  const page = await chromium.context.newPage();
  await page.goto(`${baseUrl}favicon.svg`);
  return page;
}

// The CSV's lines (CR LF each).
export function linesOf(text) {
  if (!text) return [];
  if (!text.endsWith('\r\n')) throw new Error(`the file does not end with CR LF: ${JSON.stringify(text.slice(-40))}`);
  return text.slice(0, -2).split('\r\n');
}
