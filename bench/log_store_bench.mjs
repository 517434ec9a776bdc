// SPDX-License-Identifier: Apache-2.0
// The browser's practice log store on long logs, in Debian's headless Chromium on a
// persistent profile, at full speed and with the CPU slowed 4x (a phone): the log as
// a long-lived profile keeps it before its records are merged (one record a saved
// row) beside the same log merged into one record, each measured in the same run.
// For each: start-up (the page asked for until the log is loaded), the menu ready
// (until the menu is on the screen with the log loaded), the JavaScript heap then
// (and the game's WebAssembly memory),
// one save (Escape after one answer until the row is stored) and the record view
// ("연습 기록 보기" pressed until its cards are on the screen).
// Goal: the menu at 300,000 rows within 1.5x of the time at 1,000 rows on a 4x CPU,
// once merged.
//
//   node bench/log_store_bench.mjs [--rows=1000,50000,300000] [--rates=1,4] [SITE]
//
// SITE defaults to build-web/site; needs tests/browser/node_modules (npm ci there).
// A missed goal still exits 0; a failure to measure exits 2.
import { logBenchArgs } from './log_args.mjs';

const { numbers } = logBenchArgs();
const ROWS = numbers('rows', '1000,50000,300000');
const RATES = numbers('rates', '1,4');

const { waitForScreen, onMenu, answerQuestions } = await import('../tests/browser/harness.mjs');
const { HEADER } = await import('../tests/browser/log_helpers.mjs');
const { startSite, newProfile, startChromium, blankOn, rowsOf, LOG_PATH } = await import('../tests/browser/killable.mjs');

// The log of `count` rows stored as this build keeps it: one record a row
// (`merged`: all of them in one record, as a merge leaves them).
function storeLog(page, count, merged) {
  return page.evaluate(([file, header, rows, merged]) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/session_logs', 21);
    open.onupgradeneeded = () => {
      const files = open.result.createObjectStore('FILE_DATA');
      files.createIndex('timestamp', 'timestamp', { unique: false });
    };
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
      const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
      const files = tx.objectStore('FILE_DATA');
      const key = (n) => `/session_logs#rows:${file}:${String(n).padStart(12, '0')}`;
      const lines = rows.split('\r\n').slice(0, -1);
      // Merged today: the store does not merge again during the measurement. A merge
      // notes the long record it wrote as checked, as the tabs' record shows.
      const meta = { generation: 'g', tabs: {}, files: { [file]: true }, compactedAt: Date.now(), checked: {} };
      if (merged) {
        const whole = bytes(`${header}\r\n${rows}`);
        files.put({ rows: whole, tab: 't', at: 1, merged: lines.length }, key(lines.length));
        if (whole.length >= 65536) meta.checked[key(lines.length)] = whole.length;
      } else {
        lines.forEach((line, i) => files.put({ rows: bytes(`${i ? '' : `${header}\r\n`}${line}\r\n`), tab: 't', seq: i + 1, at: 1 }, key(i + 1)));
      }
      files.put(meta, '/session_logs#tabs');
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), [LOG_PATH, HEADER, rowsOf(count), merged]);
}

async function measure(site, count, merged, rate) {
  const profile = newProfile();
  let chromium = await startChromium(profile);
  await storeLog(await blankOn(chromium, site.baseUrl), count, merged);
  await chromium.close();
  chromium = await startChromium(profile);
  try {
    const page = await chromium.context.newPage();
    const cdp = await chromium.context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    const began = Date.now();
    await page.goto(site.baseUrl);
    await page.waitForFunction(() => window.Module && window.Module.boramsolLogStorage &&
      window.Module.boramsolLogStorage.state === 2, null, { timeout: 600000, polling: 20 });
    const startup = Date.now() - began;
    await waitForScreen(page, 'the menu', onMenu, 600000, { readFirst: false });
    const menu = Date.now() - began;
    await cdp.send('HeapProfiler.collectGarbage');
    const heap = (await cdp.send('Runtime.getHeapUsage')).usedSize;
    const wasm = await page.evaluate(() => window.Module.HEAPU8.length);
    await answerQuestions(page, 1);
    const saves = await page.evaluate(() => window.Module.boramsolLogStorage.saves);
    const saveBegan = Date.now();
    await page.keyboard.press('Escape');
    await page.waitForFunction((n) => {
      const s = window.Module.boramsolLogStorage;
      return s.saves > n && !s.busy;
    }, saves, { timeout: 600000, polling: 20 });
    const save = Date.now() - saveBegan;
    await waitForScreen(page, 'the menu after Escape', onMenu, 60000);
    const viewBegan = Date.now();
    await page.click('#log-open');
    await page.waitForFunction(() => document.querySelectorAll('#log-chart .card').length > 0, null,
      { timeout: 600000, polling: 20 });
    const view = Date.now() - viewBegan;
    return { startup, menu, heap, wasm, save, view };
  } finally {
    await chromium.close();
  }
}

const site = await startSite();
let failed = false;
const menus = {};
try {
  console.log('log store: rows, CPU, records: start-up, menu ready, heap, one save, record view');
  for (const rate of RATES) {
    for (const count of ROWS) {
      for (const merged of [false, true]) {
        try {
          const m = await measure(site, count, merged, rate);
          menus[`${rate}:${count}:${merged}`] = m.menu;
          console.log(`log store: ${count} rows, ${rate}x, ${merged ? 'merged  ' : 'one a row'}: ` +
            `${m.startup} ms, ${m.menu} ms, ${(m.heap / 1048576).toFixed(1)} MB (+ ${(m.wasm / 1048576).toFixed(0)} MB game memory), ${m.save} ms, ${m.view} ms`);
        } catch (err) {
          failed = true;
          console.log(`log store: ${count} rows, ${rate}x, ${merged ? 'merged' : 'one a row'}: not measured (${err.message.split('\n')[0]})`);
        }
      }
    }
  }
  const small = menus[`4:${Math.min(...ROWS)}:true`];
  const large = menus[`4:${Math.max(...ROWS)}:true`];
  if (small && large) {
    const ratio = large / small;
    console.log(`log store: menu at ${Math.max(...ROWS)} rows against ${Math.min(...ROWS)}, merged, 4x: ${ratio.toFixed(2)}x ` +
      `(goal 1.5x: ${ratio <= 1.5 ? 'met' : 'missed'})`);
  }
} finally {
  await site.close();
}
process.exit(failed ? 2 : 0);
