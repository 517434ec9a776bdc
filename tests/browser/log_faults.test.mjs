// SPDX-License-Identifier: Apache-2.0
// The practice log under faults, in Chromium on a persistent profile: the browser
// killed outright (SIGKILL of all its processes) just after a game and in the middle
// of one, the storage full, the database deleted and the site's data cleared while
// a tab is open (its writes refused as a full storage refuses them), a stored record and a copy that are not this game's log, and a log
// stored by the build before this one taken over, also when the browser is killed
// during that first load, and that build's file begun after this one's first row. Each case counts the rows of a fresh tab's file after a
// restart against the rows expected. The long runs (20 kills at 10,000 and 300,000
// rows) are bench/log_kill_bench.mjs.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitForScreen, onMenu, onQuestion, answerQuestions } from './harness.mjs';
import { HEADER } from './log_helpers.mjs';
import {
  startSite, newProfile, startChromium, openOn, loaded, fileOf, rowsOf, logOf, storeAsEarlierBuild, blankOn,
  linesOf, LOG_PATH,
} from './killable.mjs';

const GUARD = { timeout: 240000 };
const NOT_KEPT = '지금은 연습 기록이 이 브라우저에 저장되지 않고 있습니다.';
const SET_ASIDE = '읽을 수 없는 연습 기록이 있어 지우지 않고 따로 보관해 두었습니다.';

let site;
before(async () => { site = await startSite(); });
after(async () => { if (site) await site.close(); });

// A fresh browser on `profile`, a tab on the game with its log loaded.
async function restart(profile) {
  const chromium = await startChromium(profile);
  const page = await openOn(chromium, site.baseUrl);
  await loaded(page);
  return { chromium, page };
}

function statusOf(page) {
  return page.evaluate(() => {
    const p = document.getElementById('log-status');
    return p && !p.hidden ? p.textContent : '';
  });
}

// One question answered, then Escape; resolves as soon as the menu shows.
async function answerOnceAndEscape(page) {
  await answerQuestions(page, 1);
  await page.keyboard.press('Escape');
  await waitForScreen(page, 'the menu after Escape', onMenu);
}

// The row a tab's file holds last.
async function lastRow(page) {
  const lines = linesOf(await fileOf(page));
  return lines[lines.length - 1];
}

// Every save done: nothing of the tab's waits to be stored.
function stored(page) {
  return page.waitForFunction(() => !window.Module.boramsolLogStorage.unstored && !window.Module.boramsolLogStorage.busy);
}

// One game on a fresh browser on `profile`, stored; the browser closed again. The
// file's text then.
async function oneGameStored(profile) {
  const { chromium, page } = await restart(profile);
  await answerOnceAndEscape(page);
  await stored(page);
  const text = await fileOf(page);
  await chromium.close();
  return text;
}

// The keys of the stored records whose keys begin with `prefix`.
function keysFrom(page, prefix) {
  return page.evaluate((prefix) => new Promise((resolve) => {
    const open = indexedDB.open('/session_logs', 21);
    open.onsuccess = () => {
      const keys = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA')
        .getAllKeys(IDBKeyRange.bound(prefix, `${prefix}\uffff`));
      keys.onsuccess = () => { open.result.close(); resolve(keys.result); };
    };
  }), prefix);
}

describe('the browser killed', () => {
  test('right after a game, three times over a 10,000-row log taken over from the earlier build', GUARD, async () => {
    const profile = newProfile();
    const earlier = logOf(rowsOf(10000));
    let chromium = await startChromium(profile);
    await storeAsEarlierBuild(await blankOn(chromium, site.baseUrl), earlier);
    await chromium.close();
    const kept = [];
    for (let run = 0; run < 3; run++) {
      let page;
      ({ chromium, page } = await restart(profile));
      const before = await fileOf(page);
      assert.equal(before.slice(0, earlier.length), earlier, 'the earlier build\'s log, every byte');
      assert.equal(linesOf(before).length, 10001 + run);
      await answerOnceAndEscape(page);
      await chromium.kill();  // 0 ms after the menu is back
      ({ chromium, page } = await restart(profile));
      kept.push(linesOf(await fileOf(page)).length - 10001 - run);
      assert.equal((await fileOf(page)).slice(0, before.length), before, 'nothing stored before changes');
      await chromium.close();
    }
    assert.deepEqual(kept, [1, 1, 1], 'the game\'s row after each kill');
  });

  test('in the middle of a game, after the page was hidden: one stopped row with the answers so far', GUARD, async () => {
    const profile = newProfile();
    let { chromium, page } = await restart(profile);
    await answerQuestions(page, 2);
    await waitForScreen(page, 'question 3', onQuestion(3));
    // Hidden, as a phone does with a page it then ends.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.waitForFunction(() => !window.Module.boramsolLogStorage.busy);
    await new Promise((r) => setTimeout(r, 300));
    await chromium.kill();
    ({ chromium, page } = await restart(profile));
    // The journal is taken in once the tab that wrote it is known to be gone.
    await page.waitForFunction(() => window.Module.boramsolLogStorage.journalsTaken === 1, null, { timeout: 10000 });
    const lines = linesOf(await fileOf(page));
    assert.equal(lines[0], HEADER);
    assert.equal(lines.length, 2, lines.join('\n'));
    const f = lines[1].split(',');
    assert.equal(f[1], 'stopped');
    assert.equal(Number(f[7]) + Number(f[8]), 2, lines[1]);
    await chromium.close();
    // Exactly once: neither a second tab nor a second start takes it again.
    ({ chromium, page } = await restart(profile));
    const second = await openOn(chromium, site.baseUrl);
    await loaded(second);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(linesOf(await fileOf(second)).length, 2);
    assert.equal(linesOf(await fileOf(page)).length, 2);
    // A game that ends normally leaves no journal behind.
    await answerOnceAndEscape(page);
    await stored(page);
    const journals = await keysFrom(page, '/session_logs#journal:');
    assert.deepEqual(journals, []);
    await chromium.close();
  });

  test('during the first load of a log stored by the earlier build: it stays whole', GUARD, async () => {
    const profile = newProfile();
    const earlier = logOf(rowsOf(50000));
    let chromium = await startChromium(profile);
    await storeAsEarlierBuild(await blankOn(chromium, site.baseUrl), earlier);
    await chromium.close();
    for (const ms of [0, 150, 400]) {
      chromium = await startChromium(profile);
      const page = await chromium.context.newPage();
      page.goto(site.baseUrl).catch(() => {});
      await new Promise((r) => setTimeout(r, ms));
      await page.waitForFunction(() => window.Module && window.Module.boramsolLogStorage, null, { timeout: 20000 })
        .catch(() => {});
      await chromium.kill();
    }
    const { chromium: last, page } = await restart(profile);
    assert.equal(await fileOf(page), earlier);
    await last.close();
  });
});

describe('builds taking turns', () => {
  test('the previous release\'s whole file begun after this build\'s first row: one header line', GUARD, async () => {
    const profile = newProfile();
    const mine = linesOf(await oneGameStored(profile)).pop();
    // The previous release, served meanwhile, reads only its own record and begins it afresh.
    let chromium = await startChromium(profile);
    const earlier = rowsOf(1);
    await storeAsEarlierBuild(await blankOn(chromium, site.baseUrl), logOf(earlier));
    await chromium.close();
    let page;
    ({ chromium, page } = await restart(profile));
    const text = await fileOf(page);
    // In the order the games ended: this build's first.
    assert.deepEqual(linesOf(text), [HEADER, mine, earlier.slice(0, -2)]);
    await chromium.close();
    ({ chromium, page } = await restart(profile));
    assert.equal(await fileOf(page), text, 'the same bytes at the next start');
    await chromium.close();
  });
});

// The previous release, served again, as it keeps the log: it reads its one record (the
// whole file), shows it, and stores it back with its game's row at the end. Resolves
// with the file it read.
function playAsPreviousRelease(page, row) {
  return page.evaluate(([file, row]) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/session_logs', 21);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(['FILE_DATA'], 'readwrite');
      const files = tx.objectStore('FILE_DATA');
      let shown = '';
      files.get(file).onsuccess = (e) => {
        const record = e.target.result || { mode: 33206, contents: new Uint8Array(0), tabs: {} };
        shown = String.fromCharCode(...new Uint8Array(record.contents));
        const text = shown || 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,' +
          'correct_actions,wrong_actions,hints_used,restarts,score\r\n';
        record.contents = Uint8Array.from(text + row, (c) => c.charCodeAt(0));
        record.timestamp = new Date();
        files.put(record, file);
      };
      tx.oncomplete = () => { db.close(); resolve(shown); };
      tx.onerror = () => reject(tx.error);
    };
  }), [LOG_PATH, row]);
}

describe('a rollback and forward again', () => {
  test('the previous release shows the whole log, and the file after is the one a log without the rollback has', GUARD, async () => {
    const profile = newProfile();
    const first = await oneGameStored(profile);

    let chromium = await startChromium(profile);
    const between = rowsOf(1, 60000);
    const shown = await playAsPreviousRelease(await blankOn(chromium, site.baseUrl), between);
    assert.equal(shown, first, 'the previous release is given the whole log');
    await chromium.close();

    let page;
    ({ chromium, page } = await restart(profile));
    assert.equal(await fileOf(page), first + between);
    await answerOnceAndEscape(page);
    await stored(page);
    const text = await fileOf(page);
    const lines = linesOf(text);
    assert.equal(lines.filter((line) => line === HEADER).length, 1, 'one header line');
    assert.equal(lines.length, 4);
    // What a log that never saw the rollback holds: the header, then each game's row in
    // the order they ended, this build appending each at the end.
    assert.equal(text, first + between + `${lines[3]}\r\n`);
    await chromium.close();

    ({ chromium, page } = await restart(profile));
    assert.equal(await fileOf(page), text, 'the same bytes in a fresh tab');
    await chromium.close();
    // And the previous release, served once more, is given all of it again.
    chromium = await startChromium(profile);
    assert.equal(await playAsPreviousRelease(await blankOn(chromium, site.baseUrl), ''), text);
    await chromium.close();
  });
});

describe('the records merged now and then', () => {
  // The database as a long-lived profile of this build has it: every save's rows in a
  // record of their own, the first with the header.
  function storeRecords(page, rows) {
    return page.evaluate(([file, header, rows]) => new Promise((resolve) => {
      const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
      const open = indexedDB.open('/session_logs', 21);
      open.onsuccess = () => {
        const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
        const files = tx.objectStore('FILE_DATA');
        files.delete(file);
        files.put({ generation: 'g', tabs: {}, files: { [file]: true } }, '/session_logs#tabs');
        rows.forEach((row, i) => {
          const key = `/session_logs#rows:${file}:${String(i + 1).padStart(12, '0')}`;
          files.put({ rows: bytes(`${i ? '' : `${header}\r\n`}${row}\r\n`), tab: 't', seq: i + 1, at: 1 }, key);
        });
        tx.oncomplete = () => { open.result.close(); resolve(); };
      };
    }), [LOG_PATH, HEADER, rows]);
  }
  const recordKeys = (page) => keysFrom(page, `/session_logs#rows:${LOG_PATH}:`);

  test('300 records become one a few seconds after the start, the file byte for byte; not again that day', GUARD, async () => {
    const profile = newProfile();
    let chromium = await startChromium(profile);
    const blank = await blankOn(chromium, site.baseUrl);
    await storeAsEarlierBuild(blank, '');
    const rows = rowsOf(300).split('\r\n').slice(0, -1);
    await storeRecords(blank, rows);
    let page = await openOn(chromium, site.baseUrl);
    await loaded(page);
    const text = await fileOf(page);
    assert.deepEqual(linesOf(text), [HEADER, ...rows]);
    await page.waitForFunction(() => window.Module.boramsolLogStorage.compactions === 1, null, { timeout: 20000 });
    assert.equal((await recordKeys(page)).length, 1);
    await answerOnceAndEscape(page);
    await stored(page);
    const after = await fileOf(page);
    assert.equal(after.slice(0, text.length), text);
    assert.equal(linesOf(after).length, 302);
    // The save's record holds its row alone, not the file's bytes under it.
    const saved = await page.evaluate((file) => new Promise((resolve) => {
      const open = indexedDB.open('/session_logs', 21);
      open.onsuccess = () => {
        const got = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA')
          .openCursor(IDBKeyRange.bound(`/session_logs#rows:${file}:`, `/session_logs#rows:${file}:\uffff`), 'prev');
        got.onsuccess = () => {
          const rows = got.result.value.rows;
          open.result.close();
          resolve({ length: rows.byteLength, stored: rows.buffer.byteLength });
        };
      };
    }), LOG_PATH);
    assert.deepEqual(saved, { length: linesOf(after).pop().length + 2, stored: linesOf(after).pop().length + 2 });
    await chromium.close();
    ({ chromium, page } = await restart(profile));
    assert.equal(await fileOf(page), after, 'the same bytes from the merged record');
    await new Promise((r) => setTimeout(r, 7000));
    assert.equal(await page.evaluate(() => window.Module.boramsolLogStorage.compactions || 0), 0, 'once a day');
    assert.equal((await recordKeys(page)).length, 2);
    await chromium.close();
  });
});

describe('the storage failing with a tab open', () => {
  test('the storage full: kept in the tab, said on the menu, nothing lost, stored once there is room', GUARD, async () => {
    const profile = newProfile();
    let chromium = await startChromium(profile);
    // Chromium's quota override (DevTools Storage.overrideQuotaForOrigin) does not
    // hold for IndexedDB in this build; a full storage refuses writes as this does.
    await chromium.context.addInitScript(() => {
      const refuse = (name) => {
        const real = IDBObjectStore.prototype[name];
        IDBObjectStore.prototype[name] = function (...args) {
          if (sessionStorage.getItem('storage-full') === '1') {
            throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
          }
          return real.apply(this, args);
        };
      };
      refuse('put');
      refuse('add');
    });
    let page = await openOn(chromium, site.baseUrl);
    await loaded(page);
    await answerOnceAndEscape(page);
    await page.waitForFunction(() => !window.Module.boramsolLogStorage.unstored);
    await page.evaluate(() => sessionStorage.setItem('storage-full', '1'));
    await answerOnceAndEscape(page);
    await answerOnceAndEscape(page);
    await page.waitForFunction(() => window.Module.boramsolLogStorage.failures > 0, null, { timeout: 10000 });
    assert.ok((await statusOf(page)).startsWith(NOT_KEPT), await statusOf(page));
    assert.equal(linesOf(await fileOf(page)).length, 4, 'the tab still has every row');
    // A reload while full: the stored row and the copy's rows are all shown.
    await page.reload();
    await page.waitForFunction(() => window.__pellamGameUi);
    await loaded(page);
    await waitForScreen(page, 'the menu', onMenu);
    assert.equal(linesOf(await fileOf(page)).length, 4, 'stored row and copy rows after the reload');
    assert.ok((await statusOf(page)).startsWith(NOT_KEPT), await statusOf(page));
    // Room again: a retry on its timer stores everything, once, and the note goes
    // before any other game.
    await page.evaluate(() => sessionStorage.removeItem('storage-full'));
    await page.waitForFunction(() => window.Module.boramsolLogStorage.failures === 0 &&
      !window.Module.boramsolLogStorage.unstored, null, { timeout: 70000 });
    assert.equal(await statusOf(page), '');
    await answerOnceAndEscape(page);
    await page.waitForFunction(() => window.Module.boramsolLogStorage.failures === 0 &&
      !window.Module.boramsolLogStorage.unstored && !window.Module.boramsolLogStorage.busy, null, { timeout: 10000 });
    assert.equal(await statusOf(page), '');
    const before = await fileOf(page);
    assert.equal(linesOf(before).length, 5);
    await chromium.close();
    ({ chromium, page } = await restart(profile));
    assert.equal(await fileOf(page), before);
    await chromium.close();
  });

  // As on a disk that filled up: the browser closed the connection and refuses to open
  // the database again until there is room.
  test('the database refused when opened again: the note goes once it opens, with no game to ask again', GUARD, async () => {
    const profile = newProfile();
    let { chromium, page } = await restart(profile);
    await answerOnceAndEscape(page);
    await stored(page);
    await page.evaluate(() => {
      const open = IDBFactory.prototype.open;
      window.__refuseOpen = true;
      IDBFactory.prototype.open = function (...args) {
        if (!window.__refuseOpen) return open.apply(this, args);
        const request = {};
        setTimeout(() => { if (request.onerror) request.onerror(); }, 0);
        return request;
      };
      const s = window.Module.boramsolLogStorage;
      s.db.onclose();
    });
    await answerOnceAndEscape(page);
    assert.ok((await statusOf(page)).startsWith(NOT_KEPT), await statusOf(page));
    await new Promise((r) => setTimeout(r, 2500));
    await page.evaluate(() => { window.__refuseOpen = false; });
    await page.waitForFunction(() => {
      const s = window.Module.boramsolLogStorage;
      return s.state === 2 && !s.failures && !s.unstored && !s.busy;
    }, null, { timeout: 70000, polling: 200 });
    assert.equal(await statusOf(page), '');
    const text = await fileOf(page);
    assert.equal(linesOf(text).length, 3);
    await chromium.close();
    ({ chromium, page } = await restart(profile));
    assert.equal(await fileOf(page), text, 'both games stored, once');
    await chromium.close();
  });

  test('the database deleted from another tab: the next games are kept', GUARD, async () => {
    const profile = newProfile();
    let { chromium, page } = await restart(profile);
    await answerOnceAndEscape(page);
    await page.waitForFunction(() => !window.Module.boramsolLogStorage.unstored);
    const other = await blankOn(chromium, site.baseUrl);
    await other.evaluate(() => new Promise((resolve) => {
      const request = indexedDB.deleteDatabase('/session_logs');
      request.onsuccess = request.onerror = () => resolve();
    }));
    const rows = [];
    for (let i = 0; i < 4; i++) {
      await answerOnceAndEscape(page);
      await page.waitForFunction(() => window.Module.boramsolLogStorage.state === 2 &&
        !window.Module.boramsolLogStorage.unstored && !window.Module.boramsolLogStorage.busy, null, { timeout: 10000 });
      rows.push(await lastRow(page));
    }
    await chromium.close();
    ({ chromium, page } = await restart(profile));
    const lines = linesOf(await fileOf(page));
    assert.equal(lines[0], HEADER);
    assert.deepEqual(lines.slice(1), rows, 'the four games after the deletion');
    await chromium.close();
  });

  test('the site\'s data cleared: an open tab stores only what comes after', GUARD, async () => {
    const profile = newProfile();
    let { chromium, page } = await restart(profile);
    await answerOnceAndEscape(page);
    await answerOnceAndEscape(page);
    await stored(page);
    const cdp = await chromium.context.newCDPSession(page);
    await cdp.send('Storage.clearDataForOrigin', { origin: site.baseUrl.replace(/\/$/, ''), storageTypes: 'all' });
    await new Promise((r) => setTimeout(r, 300));
    await answerOnceAndEscape(page);
    await page.waitForFunction(() => window.Module.boramsolLogStorage.state === 2 &&
      !window.Module.boramsolLogStorage.unstored && !window.Module.boramsolLogStorage.busy, null, { timeout: 10000 });
    const row = await lastRow(page);
    const copies = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('boramsol-log')));
    assert.deepEqual(copies.filter((k) => !k.startsWith('boramsol-log-stored')), [], 'no copy holds the old rows');
    await chromium.close();
    ({ chromium, page } = await restart(profile));
    assert.deepEqual(linesOf(await fileOf(page)), [HEADER, row]);
    await chromium.close();
  });
});

describe('what the log cannot read', () => {
  test('stored records of rows that are not this log\'s are set aside, said once; a lost line end mended', GUARD, async () => {
    const profile = newProfile();
    let chromium = await startChromium(profile);
    const blank = await blankOn(chromium, site.baseUrl);
    const rows = rowsOf(2);
    const [first, second] = rows.split('\r\n');
    await storeAsEarlierBuild(blank, '');  // the database as the game makes it
    await blank.evaluate(([file, header, first, second]) => new Promise((resolve) => {
      const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
      const open = indexedDB.open('/session_logs', 21);
      open.onsuccess = () => {
        const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
        const files = tx.objectStore('FILE_DATA');
        files.delete(file);
        files.put({ generation: 'g', tabs: {}, files: { [file]: true } }, '/session_logs#tabs');
        const key = (n) => `/session_logs#rows:${file}:${String(n).padStart(12, '0')}`;
        files.put({ rows: bytes(`${header}\r\n${first}\r\n`), tab: 'a', at: 1 }, key(1));
        files.put(`${second}\r\n`, key(2));                                 // text, not bytes
        files.put({ lines: [second], version: 9 }, key(3));                   // a later build's shape
        files.put({ rows: Uint8Array.from([0, 255, 13, 10, 7]), tab: 'b', at: 1 }, key(4));  // junk bytes
        files.put({ rows: bytes(second), tab: 'c', at: 1 }, key(5));          // its line end lost
        tx.oncomplete = () => { open.result.close(); resolve(); };
      };
    }), [LOG_PATH, HEADER, first, second]);
    let page = await openOn(chromium, site.baseUrl);
    await loaded(page);
    await waitForScreen(page, 'the menu', onMenu);
    assert.equal(await statusOf(page), SET_ASIDE);
    assert.deepEqual(linesOf(await fileOf(page)), [HEADER, first, second]);
    await answerOnceAndEscape(page);
    assert.equal(await statusOf(page), '', 'said once');
    await stored(page);
    const aside = await keysFrom(page, '/session_logs#aside:');
    assert.equal(aside.length, 3, aside.join('\n'));
    await chromium.close();
    ({ chromium, page } = await restart(profile));
    const lines = linesOf(await fileOf(page));
    assert.deepEqual(lines.slice(0, 3), [HEADER, first, second]);
    assert.equal(lines.length, 4, 'the game\'s row on a line of its own');
    assert.equal(await statusOf(page), '');
    await chromium.close();
  });


  // A long record checked whole once is noted in the tabs' record (key: length), so
  // that a start checks only its first and last lines again.
  test('long records: a note that no longer fits checks the record whole, a noted one still has its ends checked', GUARD, async () => {
    const profile = newProfile();
    const chromium = await startChromium(profile);
    const blank = await blankOn(chromium, site.baseUrl);
    await storeAsEarlierBuild(blank, '');
    const [a, b, c] = [0, 1000, 2000].map((from) => rowsOf(1000, from));
    const junk = 'junk,line\r\n';
    const cut = (rows) => rows.indexOf('\r\n', rows.length >> 1) + 2;
    const records = {
      1: `${HEADER}\r\n${a}`,                                 // unnoted, whole rows: noted after the load
      2: b.slice(0, cut(b)) + junk + b.slice(cut(b)),           // noted at another length: junk in the middle
      3: c + junk,                                               // noted at its length: junk as its last line
    };
    await blank.evaluate(([file, records]) => new Promise((resolve) => {
      const bytes = (text) => Uint8Array.from(text, (ch) => ch.charCodeAt(0));
      const key = (n) => `/session_logs#rows:${file}:${String(n).padStart(12, '0')}`;
      const open = indexedDB.open('/session_logs', 21);
      open.onsuccess = () => {
        const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
        const files = tx.objectStore('FILE_DATA');
        files.delete(file);
        files.put({ generation: 'g', tabs: {}, files: { [file]: true }, compactedAt: Date.now(),
                    checked: { [key(2)]: records[2].length - 10, [key(3)]: records[3].length } }, '/session_logs#tabs');
        Object.keys(records).forEach((n) => files.put({ rows: bytes(records[n]), tab: 't', at: 1 }, key(n)));
        tx.oncomplete = () => { open.result.close(); resolve(); };
      };
    }), [LOG_PATH, records]);
    const page = await openOn(chromium, site.baseUrl);
    await loaded(page);
    await waitForScreen(page, 'the menu', onMenu);
    assert.equal(await statusOf(page), SET_ASIDE);
    assert.deepEqual(linesOf(await fileOf(page)), linesOf(records[1]));
    const checked = await page.evaluate(() => new Promise((resolve) => {
      const open = indexedDB.open('/session_logs', 21);
      open.onsuccess = () => {
        const got = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').get('/session_logs#tabs');
        got.onsuccess = () => { open.result.close(); resolve(got.result.checked); };
      };
    }));
    assert.deepEqual(Object.values(checked), [records[1].length], JSON.stringify(checked));
    await chromium.close();
  });

  test('a stored record of another kind and a junk copy are kept aside, said once, never taken in', GUARD, async () => {
    const profile = newProfile();
    let chromium = await startChromium(profile);
    const blank = await blankOn(chromium, site.baseUrl);
    await storeAsEarlierBuild(blank, logOf(rowsOf(3)));
    // The record replaced by one of another kind, and a copy of junk lines.
    await blank.evaluate((file) => new Promise((resolve) => {
      const open = indexedDB.open('/session_logs', 21);
      open.onsuccess = () => {
        const tx = open.result.transaction(['FILE_DATA'], 'readwrite');
        tx.objectStore('FILE_DATA').put('not a file at all', file);
        tx.oncomplete = () => { open.result.close(); resolve(); };
      };
    }), LOG_PATH);
    await blank.evaluate((file) => localStorage.setItem(`boramsol-log-rows:junk:${file}`,
      `7\n${'junk,line\r\n'.repeat(1000)}`), LOG_PATH);
    let page = await openOn(chromium, site.baseUrl);
    await loaded(page);
    await waitForScreen(page, 'the menu', onMenu);
    assert.equal(await statusOf(page), SET_ASIDE);
    assert.equal(await fileOf(page), '', 'nothing of either is taken in');
    const aside = await page.evaluate(() => new Promise((resolve) => {
      const open = indexedDB.open('/session_logs', 21);
      open.onsuccess = () => {
        const all = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA')
          .getAll(IDBKeyRange.bound('/session_logs#aside:', '/session_logs#aside:\uffff'));
        all.onsuccess = () => {
          open.result.close();
          resolve({ records: all.result, copies: Object.keys(localStorage).filter((k) => k.startsWith('boramsol-log-aside:')) });
        };
      };
    }));
    assert.deepEqual(aside.records, ['not a file at all']);
    assert.equal(aside.copies.length, 1);
    // The game goes on; the note was said once.
    await answerOnceAndEscape(page);
    assert.equal(await statusOf(page), '');
    await stored(page);
    await chromium.close();
    ({ chromium, page } = await restart(profile));
    assert.equal(linesOf(await fileOf(page)).length, 2);
    assert.equal(await statusOf(page), '');
    await chromium.close();
  });
});
