// SPDX-License-Identifier: Apache-2.0
// The practice log in the browser: kept in the browser's storage across a reload,
// offered from the start menu as the game's CSV file and as the caregivers' chart,
// and kept in the copies in localStorage where the browser has no IndexedDB.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startBrowser, launchBrowser, openGame, readScreen, waitForScreen, pollUntil, screenshot, accessibilityViolations,
  QUESTIONS, onMenu, onQuestion, answerQuestions, READ_FIRST_MS,
} from './harness.mjs';
import { FILE_NAME, HEADER, download, storageSaved } from './log_helpers.mjs';

const NO_LOG_YET = '아직 연습 기록이 없습니다. 게임을 한 번 하고 나면 여기에서 보실 수 있습니다.';
const HANG_GUARD = { timeout: 90000 };
const TIME = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/;

let env;

before(async () => {
  env = await startBrowser();
});

after(async () => {
  if (env) await env.close();
});

// What the practice log controls show now.
function readLog(page) {
  return page.evaluate(() => {
    const view = document.getElementById('log-view');
    const chart = document.getElementById('log-chart');
    // The picture the page shows (a wide and a narrow one come, the width picks one).
    const shown = [...chart.querySelectorAll('svg.chart')].filter((svg) => svg.getClientRects().length > 0);
    const inShown = (selector) => shown.flatMap((svg) => [...svg.querySelectorAll(selector)]);
    return {
      note: document.getElementById('log-note').textContent,
      view: view.hidden
        ? null
        : {
            cards: [...chart.querySelectorAll('.card')].map((c) => c.innerText.replace(/\s+/g, ' ')),
            charts: shown.length,
            done: inShown('circle.pt-done').length,
            stopped: inShown('circle.pt-stopped').length,
            lines: inShown('polyline').length,
            tips: inShown('circle title').map((t) => t.textContent),
            games: [...chart.querySelectorAll('.games li')].map((li) => li.innerText.replace(/\s+/g, ' ')),
          },
      focus: document.activeElement ? document.activeElement.id : null,
    };
  });
}

function waitForLog(page, what, check) {
  return pollUntil(() => readLog(page), check, what);
}

// The whole first level with Space (right or wrong), then "메인으로" on its summary:
// one row with the status "stopped" and five answers.
async function playLevelAndLeave(page) {
  await answerQuestions(page, QUESTIONS);
  await waitForScreen(page, 'the level summary', (s) => s.dialog && s.dialog.secondary === '메인으로');
  await page.click('#dialog-secondary');
  await waitForScreen(page, 'the menu', onMenu);
}

// A game started, its first question answered with Space, and the second one shown.
async function toSecondQuestion(page) {
  await waitForScreen(page, 'the menu', onMenu);
  await page.click('#start-button');
  await waitForScreen(page, 'question 1', onQuestion(1));
  await page.keyboard.press('Space');
  await waitForScreen(page, 'question 2', onQuestion(2));
}

// The first question answered with Space, then Escape: one row, "stopped".
async function answerOnceAndEscape(page) {
  await answerQuestions(page, 1);
  await page.keyboard.press('Escape');
  await waitForScreen(page, 'the menu after Escape', onMenu);
}

// The log file as this tab's game has it now (one character per byte).
function localFile(page) {
  return page.evaluate((name) => {
    try {
      return String.fromCharCode(...window.Module.FS.readFile(`/session_logs/${name}`));
    } catch (e) {
      return '';
    }
  }, FILE_NAME);
}

// The copies this tab keeps in localStorage until IndexedDB has its rows.
function ownCopies(page) {
  return page.evaluate(() => {
    const tab = window.Module.boramsolLogStorage.tab;
    return Object.keys(localStorage).filter((k) => k.startsWith(`boramsol-log-rows:${tab}:`));
  });
}

// Every copy of a log file in localStorage, this build's or an earlier one's.
function leftCopies(page) {
  return page.evaluate(() => Object.keys(localStorage).filter((k) => /^boramsol-log(-copy|-rows)?:/.test(k)));
}

// The storage has taken in everything this tab asked of it.
function settled(page) {
  return page.waitForFunction(() => {
    const s = window.Module && window.Module.boramsolLogStorage;
    return s && s.state === 2 && !s.busy && !s.again && !s.judging;
  }, null, { timeout: 10000 });
}

// The CSV text's lines; every one must end in CR LF.
function crlfLines(text) {
  assert.ok(text.endsWith('\r\n'), 'the file ends with CR LF');
  const lines = text.slice(0, -2).split('\r\n');
  for (const line of lines) assert.ok(!/[\r\n]/.test(line), `a bare line break in ${JSON.stringify(line)}`);
  return lines;
}

function checkRow(line, { correctPlusWrong }) {
  const f = line.split(',');
  assert.equal(f.length, 12, line);
  assert.equal(f[0], 'kelvory_28_boramsol');
  assert.equal(f[1], 'stopped');
  assert.match(f[2], TIME);
  assert.match(f[3], TIME);
  assert.equal(f[5], 'ko');
  assert.equal(Number(f[7]) + Number(f[8]), correctPlusWrong, line);
  assert.equal(f[11], f[7], 'the score is the right answers');
  return f;
}

// The file holds the header and one stopped row of `correctPlusWrong` answers; its fields.
function expectOneRow(text, correctPlusWrong) {
  const lines = crlfLines(text);
  assert.equal(lines.length, 2, text);
  assert.equal(lines[0], HEADER);
  return checkRow(lines[1], { correctPlusWrong });
}

async function assertAccessible(page, screenName) {
  assert.deepEqual(await accessibilityViolations(page), [], `accessibility violations on the ${screenName}`);
}

describe('the practice log in the browser', () => {
  test('a finished session survives a reload, downloads as the game wrote it and shows on the chart', HANG_GUARD, async () => {
    const game = await openGame(env);
    const { page } = game;
    try {
      // A fresh profile: both buttons say kindly that there is nothing yet.
      await waitForScreen(page, 'the menu', onMenu);
      await page.click('#log-open');
      let log = await waitForLog(page, 'the "no log yet" note', (l) => l.note === NO_LOG_YET);
      assert.equal(log.view, null, 'no view opens without a log');
      await screenshot(page, 'weblog-no-log');
      await assertAccessible(page, 'menu with the "no log yet" note');
      await page.evaluate(() => { document.getElementById('log-note').textContent = ''; });
      let downloads = 0;
      page.on('download', () => { downloads += 1; });
      await page.click('#log-download');
      await waitForLog(page, 'the "no log yet" note after the download button', (l) => l.note === NO_LOG_YET);
      assert.equal(downloads, 0);

      await playLevelAndLeave(page);
      await storageSaved(page, 1);
      await page.reload();
      await waitForScreen(page, 'the menu after the reload', onMenu);
      const menuText = await page.locator('#menu').innerText();
      for (const label of ['연습 기록 내려받기', '연습 기록 보기']) assert.ok(menuText.includes(label), label);
      await screenshot(page, 'weblog-menu');
      await assertAccessible(page, 'menu with the practice log buttons');

      // The download: the game's file name and its bytes, header once, CR LF.
      const file = await download(page);
      assert.equal(file.name, FILE_NAME);
      const row = expectOneRow(file.text, QUESTIONS);
      assert.equal(file.text, await localFile(page), 'the download holds the exact bytes of the file');

      // The chart: one hollow point for the stopped game, and the cards count it. A level
      // finished and then left says so.
      await page.click('#log-open');
      log = await waitForLog(page, 'the chart view', (l) => l.view);
      assert.deepEqual({ charts: log.view.charts, done: log.view.done, stopped: log.view.stopped, lines: log.view.lines },
        { charts: 1, done: 0, stopped: 1, lines: 0 });
      assert.ok(log.view.cards[0].includes('1회'), JSON.stringify(log.view.cards));
      const percent = Math.round((100 * Number(row[11])) / QUESTIONS);
      const reached = `1단계 마침, 맞힘 ${row[7]} / ${QUESTIONS} (${percent}%)`;
      assert.ok(log.view.tips[0].endsWith(reached), log.view.tips[0]);
      assert.equal(log.view.games.length, 1);
      assert.ok(log.view.games[0].includes(reached.replace(/,/g, '')), log.view.games[0]);
      assert.equal(log.focus, 'log-back');
      assert.equal((await readScreen(page)).menu, false, 'the view covers the menu');
      await screenshot(page, 'weblog-chart');
      await assertAccessible(page, 'practice log view');
      // A key in the moment after the view showed was meant for the screen before.
      await page.waitForTimeout(READ_FIRST_MS);

      // Keys stay with the view (I would open the guide); Escape goes back.
      await page.keyboard.press('i');
      await page.keyboard.press('Tab');
      assert.equal((await readLog(page)).focus, 'log-share', 'Tab stays in the view (its first button, 보내기)');
      await page.keyboard.press('Escape');
      let screen = await waitForScreen(page, 'the menu after Escape in the view', onMenu);
      assert.equal(screen.focus, 'log-open');
      assert.equal((await readLog(page)).view, null);
      // Return opens it again and Return on "메인으로 돌아가기" closes it.
      await page.keyboard.press('Enter');
      await waitForLog(page, 'the view again', (l) => l.view && l.focus === 'log-back');
      await page.waitForTimeout(READ_FIRST_MS);
      await page.keyboard.press('Enter');
      screen = await waitForScreen(page, 'the menu after the back button', onMenu);
      assert.equal(screen.focus, 'log-open');
      assert.deepEqual(screen.taken, [], 'no key of the view reached the game');
      assert.deepEqual(game.problems, []);
      assert.deepEqual(game.printed.filter((line) => line.startsWith('warning')), []);
    } finally {
      await game.close();
    }
  });

  test('a game left by reloading the page mid-question is kept as stopped', HANG_GUARD, async () => {
    const game = await openGame(env);
    const { page } = game;
    try {
      await toSecondQuestion(page);
      // No menu, no Escape: the page simply goes away while the game runs.
      await page.reload();
      await waitForScreen(page, 'the menu after the reload', onMenu);
      expectOneRow((await download(page)).text, 1);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('a copy a tab left in localStorage puts back the rows IndexedDB missed, once', HANG_GUARD, async () => {
    const game = await openGame(env);
    const { page } = game;
    const path = `/session_logs/${FILE_NAME}`;
    try {
      await answerOnceAndEscape(page);
      await storageSaved(page, 1);
      const stored = await localFile(page);
      assert.deepEqual(await ownCopies(page), [], 'a tab\'s copy goes once IndexedDB has its rows');
      // A tab that went away before IndexedDB had its last row: its copy holds the
      // file it had from the storage (KNOWN bytes) and the row after it.
      const extra = 'kelvory_28_boramsol,stopped,2026-12-18T09:00:00,2026-12-18T09:01:00,60,ko,0,1,0,0,0,1\r\n';
      const copy = `3 ${stored.length}\n${stored}${extra}`;
      const leave = (entries) => page.evaluate((e) => {
        for (const [k, v] of e) localStorage.setItem(k, v);
      }, entries);
      await leave([[`boramsol-log-copy:gonetab:${path}`, copy]]);
      await page.reload();
      await waitForScreen(page, 'the menu after the reload', onMenu);
      let file = await download(page);
      assert.equal(file.text, stored + extra, 'the left-behind row is put back');
      assert.deepEqual(await leftCopies(page), [], 'and the copy removed');
      // The same copy found again (another tab had read it before it was removed)
      // adds nothing; neither do copies this build cannot read.
      await leave([[`boramsol-log-copy:gonetab:${path}`, copy],
        [`boramsol-log-copy:other:${path}`, 'something else entirely\r\n'.repeat(20)],
        [`boramsol-log-copy:other2:${path}`, `x 0\n${extra}`]]);
      await page.reload();
      await waitForScreen(page, 'the menu after the second reload', onMenu);
      file = await download(page);
      assert.equal(file.text, stored + extra, 'a copy taken before, or one not ours, changes nothing');
      // An earlier build kept one whole-file copy: rows of it the file lacks come back.
      const older = 'kelvory_28_boramsol,stopped,2026-12-17T09:00:00,2026-12-17T09:02:00,120,ko,0,2,1,0,0,2\r\n';
      await leave([[`boramsol-log:${path}`, stored + older]]);
      await page.reload();
      await waitForScreen(page, 'the menu after the third reload', onMenu);
      file = await download(page);
      assert.equal(file.text, stored + extra + older);
      assert.deepEqual(await leftCopies(page), []);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('the stored log remembers which copies it took, and forgets tabs long gone', HANG_GUARD, async () => {
    const game = await openGame(env);
    const { page } = game;
    const path = `/session_logs/${FILE_NAME}`;
    // The stored log: the tabs whose saves it noted (changed by `change` when it is
    // given) and the file's text as the records hold it.
    const record = (change) => page.evaluate(([file, change]) => new Promise((resolve, reject) => {
      const open = indexedDB.open('/session_logs', 21);
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const tx = db.transaction(['FILE_DATA'], 'readwrite');
        const files = tx.objectStore('FILE_DATA');
        const rows = `/session_logs#rows:${file}:`;
        let meta;
        let parts = [];
        files.get('/session_logs#tabs').onsuccess = (e) => {
          meta = e.target.result;
          if (change) {
            const hours = (n) => Date.now() - n * 3600 * 1000;
            for (const [tab, seq, age] of change) meta.tabs[tab] = { seq, at: hours(age) };
            files.put(meta, '/session_logs#tabs');
          }
        };
        files.getAll(IDBKeyRange.bound(rows, rows + '\uffff')).onsuccess = (e) => { parts = e.target.result; };
        tx.oncomplete = () => {
          db.close();
          resolve({ tabs: meta.tabs, text: parts.map((p) => String.fromCharCode(...p.rows)).join('') });
        };
        tx.onerror = () => reject(tx.error);
      };
    }), [path, change]);
    try {
      await answerOnceAndEscape(page);
      await settled(page);
      const own = await page.evaluate(() => window.Module.boramsolLogStorage.tab);
      let stored = await record(null);
      assert.deepEqual(Object.keys(stored.tabs), [own], 'the save is noted for its tab');
      // Two tabs gone for two hours; one left a copy the log took already.
      stored = await record([['gone', 4, 2], ['goneWithCopy', 5, 2]]);
      const extra = 'kelvory_28_boramsol,stopped,2026-12-18T09:00:00,2026-12-18T09:01:00,60,ko,0,1,0,0,0,1\r\n';
      await page.evaluate(([k, v]) => localStorage.setItem(k, v),
        [`boramsol-log-copy:goneWithCopy:${path}`, `5 0\n${stored.text}${extra}`]);
      await answerOnceAndEscape(page);
      await settled(page);
      stored = await record(null);
      assert.ok(!stored.text.includes(extra), 'a copy taken before is not taken again');
      // Forgotten once known to be gone (no lock held), its copy taken and removed.
      assert.deepEqual(Object.keys(stored.tabs), [own], 'tabs gone long ago are forgotten');
      assert.deepEqual(await leftCopies(page), []);
      await answerOnceAndEscape(page);
      await settled(page);
      stored = await record(null);
      assert.deepEqual(Object.keys(stored.tabs), [own]);
      assert.equal(crlfLines(stored.text).length, 4, 'a header and three rows');
      assert.equal(await localFile(page), stored.text);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('a tampered log file shows only as text on the chart', HANG_GUARD, async () => {
    const game = await openGame(env);
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', onMenu);
      const hostile = '<img src=x onerror="window.__injected=1"><script>window.__injected=2</script>';
      await page.evaluate(({ name, header, hostile }) => {
        const row = (game, status, day, correct, wrong) =>
          `"${game.replace(/"/g, '""')}",${status},2024-05-0${day}T10:00:00,2024-05-0${day}T10:20:00,1200,` +
          `ko,0,${correct},${wrong},0,0,${correct}\r\n`;
        window.Module.FS.writeFile(`/session_logs/${name}`, header + '\r\n' +
          row(hostile, 'completed', 1, 60, 40) + row('kelvory_28_boramsol', 'completed', 3, 80, 20) +
          '<svg onload="window.__injected=3">,not,a,row\r\n' +
          row('kelvory_28_boramsol', 'stopped', 5, 30, 5) + row('kelvory_28_boramsol', 'completed', 8, 95, 5));
      }, { name: FILE_NAME, header: HEADER, hostile });
      await page.click('#log-open');
      const log = await waitForLog(page, 'the chart view', (l) => l.view);
      assert.deepEqual({ done: log.view.done, stopped: log.view.stopped, lines: log.view.lines },
        { done: 3, stopped: 1, lines: 1 });
      // The hostile game key is the program's, like every game key: its row is listed,
      // the key itself is not shown.
      assert.equal(log.view.games.length, 4);
      assert.ok(!(await page.locator('#log-view').innerText()).includes('onerror'));
      const injected = await page.evaluate(() => ({
        flag: window.__injected,
        elements: document.querySelectorAll('#log-chart img, #log-chart script, #log-chart [onload], #log-chart [onerror]').length,
      }));
      assert.deepEqual(injected, { flag: undefined, elements: 0 });
      await screenshot(page, 'weblog-chart-several');
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  // Private windows and blocked storage: no IndexedDB, or one that throws.
  const withoutStorage = [
    ['indexedDB is missing', () => { Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }); }],
    ['indexedDB throws', () => {
      Object.defineProperty(window, 'indexedDB', {
        configurable: true,
        get() { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); },
      });
    }],
    ['opening the database fails', () => {
      const open = () => { throw new DOMException('blocked', 'InvalidStateError'); };
      Object.defineProperty(window, 'indexedDB', { configurable: true, value: { open } });
    }],
    // The game waits a few seconds for it, then goes on without.
    ['the database never opens', () => {
      Object.defineProperty(window, 'indexedDB', { configurable: true, value: { open: () => ({}) } });
    }],
  ];
  for (const [what, initScript] of withoutStorage) {
    test(`when ${what} the game still plays and the copies in localStorage keep its log`, HANG_GUARD, async () => {
      const game = await openGame(env, { initScript });
      const { page } = game;
      try {
        await answerOnceAndEscape(page);
        assert.equal(await page.evaluate(() => window.Module.boramsolLogStorage.state), 4, 'kept in the copies');
        expectOneRow((await download(page)).text, 1);
        await page.click('#log-open');
        const log = await waitForLog(page, 'the chart view', (l) => l.view);
        assert.equal(log.view.stopped, 1);
        await page.click('#log-back');
        // The visit's game is still there after a reload, and the next one after it.
        await page.reload();
        await waitForScreen(page, 'the menu after the reload', onMenu);
        expectOneRow((await download(page)).text, 1);
        await answerOnceAndEscape(page);
        await page.reload();
        await waitForScreen(page, 'the menu after the second reload', onMenu);
        const lines = crlfLines((await download(page)).text);
        assert.equal(lines.length, 3, lines.join('\n'));
        assert.equal(lines[0], HEADER);
        assert.equal(lines.filter((l) => l === HEADER).length, 1);
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
  }
});

// Several tabs of the game open at once in one browser, each playing and leaving
// games in turn: the stored log keeps every row any of them wrote, once, in the
// order they were written.
describe('the practice log with many tabs', () => {
  // Another tab of the same browser profile on the game.
  async function openTab(game) {
    const page = await game.page.context().newPage();
    page.on('console', (msg) => {
      if (msg.type() === 'error') game.problems.push(`console error: ${msg.text()}`);
    });
    page.on('pageerror', (err) => game.problems.push(`page error: ${err.message}`));
    await page.goto(env.baseUrl);
    await page.waitForFunction(() => window.__pellamGameUi);
    return page;
  }

  // Polls the tab's log file until `check` holds.
  function waitForFile(page, what, check) {
    return pollUntil(() => localFile(page), check, `${what} in the tab's log`);
  }

  // The last row of the tab's log once its save is in: the row it just wrote.
  async function rowJustWritten(page) {
    await settled(page);
    const lines = crlfLines(await localFile(page));
    return lines[lines.length - 1];
  }

  // A game begun, one question answered, and the tab closed while it runs.
  async function answerOnceAndClose(page) {
    await toSecondQuestion(page);
    await page.close();
  }

  // The same, left by reloading the tab.
  async function answerOnceAndReload(page) {
    await toSecondQuestion(page);
    await page.reload();
    await page.waitForFunction(() => window.__pellamGameUi);
  }

  // Plays [how a game is left, tab] in turn and adds to `expected` the row each
  // leaves: the row itself from a tab that stays to save it, null (one answer, in
  // the stored log later) from a tab closed or reloaded mid-game.
  async function playInTurn(steps, expected = []) {
    for (const [leave, tab] of steps) {
      await leave(tab);
      const gone = leave === answerOnceAndClose || leave === answerOnceAndReload;
      expected.push(gone ? null : await rowJustWritten(tab));
    }
    return expected;
  }

  // Checks the download of a fresh tab against the rows written, in order (for a
  // row of a tab that was closed or reloaded, the number of answers it holds, null
  // for one), and that the tabs still open come to hold the same file.
  async function checkLog(game, expected, openTabs) {
    const fresh = await openTab(game);
    await waitForScreen(fresh, 'the menu of a fresh tab', onMenu);
    const file = await download(fresh);
    const lines = crlfLines(file.text);
    assert.equal(lines[0], HEADER);
    assert.equal(lines.length - 1, expected.length, file.text);
    expected.forEach((row, i) => {
      if (row === null) checkRow(lines[i + 1], { correctPlusWrong: 1 });
      else if (typeof row === 'number') checkRow(lines[i + 1], { correctPlusWrong: row });
      else assert.equal(lines[i + 1], row, `row ${i + 1}`);
    });
    for (const page of openTabs) {
      await waitForFile(page, 'the stored file', (text) => text === file.text);
      assert.equal((await download(page)).text, file.text, 'an open tab offers the same file');
    }
    assert.deepEqual(await leftCopies(fresh), [], 'no copy is left behind');
    await fresh.close();
  }

  test('two tabs taking turns: Escape, the menu button and a closed tab', { timeout: 180000 }, async () => {
    const game = await openGame(env);
    const a = game.page;
    try {
      const b = await openTab(game);
      await waitForScreen(a, 'the menu of tab A', onMenu);
      await waitForScreen(b, 'the menu of tab B', onMenu);
      const expected = await playInTurn([
        [answerOnceAndEscape, a],
        [playLevelAndLeave, b],
        [playLevelAndLeave, a],
        [answerOnceAndEscape, b],
        [answerOnceAndClose, a],
      ]);
      // The closed tab's row reaches the open one without anything done there.
      await waitForFile(b, `${expected.length} rows`, (text) => text.split('\r\n').length - 2 === expected.length);
      await playInTurn([[answerOnceAndEscape, b]], expected);
      await checkLog(game, expected, [b]);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('a game left and the page reloaded at once, again and again, beside another tab', { timeout: 180000 }, async () => {
    const game = await openGame(env);
    const a = game.page;
    try {
      const b = await openTab(game);
      // Round n answers n questions, so that every row tells its round.
      const answers = [1, 2, 3, 4];
      for (const n of answers) {
        await answerQuestions(a, n);
        await a.keyboard.press('Escape');
        await waitForScreen(a, 'the menu after Escape', onMenu);
        await a.reload();  // before the save can have finished
        await a.waitForFunction(() => window.__pellamGameUi);
      }
      await checkLog(game, answers, [a, b]);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });

  test('three tabs loaded at once, left in every way, one reloaded', { timeout: 180000 }, async () => {
    const game = await openGame(env);
    let a = game.page;
    try {
      const b = await openTab(game);
      const c = await openTab(game);
      for (const page of [a, b, c]) await waitForScreen(page, 'the menu', onMenu);
      const expected = await playInTurn([
        [answerOnceAndEscape, a],
        [playLevelAndLeave, b],
        [answerOnceAndEscape, c],
        [answerOnceAndClose, b],
        [answerOnceAndReload, a],
        [playLevelAndLeave, c],
        [answerOnceAndClose, c],
        [answerOnceAndEscape, a],
      ]);
      await checkLog(game, expected, [a]);
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });
});

// A page left for another address and brought back with the browser's Back
// button from its back-forward cache. The harness's browser runs without that
// cache (Playwright turns it off), so this one runs with it.
describe('a page back from the back-forward cache', () => {
  let cached;

  before(async () => {
    const launched = await launchBrowser({ backForwardCache: true });
    cached = { browser: launched.browser, baseUrl: env.baseUrl, close: launched.close };
  });

  after(async () => {
    if (cached) await cached.close();
  });

  test('a game in play is back on the menu, its answers in one stopped row', HANG_GUARD, async () => {
    const game = await openGame(cached, {
      initScript: () => {
        window.__restoredFromCache = 0;
        window.addEventListener('pageshow', (event) => {
          if (event.persisted) window.__restoredFromCache += 1;
        });
      },
    });
    const { page } = game;
    try {
      await toSecondQuestion(page);
      await page.goto(`${cached.baseUrl}RESEARCH_BASIS.md`);
      await page.goBack({ waitUntil: 'commit' });
      await page.waitForFunction(() => document.readyState === 'complete');
      assert.equal(await page.evaluate(() => window.__restoredFromCache), 1,
        'the page came back from the back-forward cache');
      await waitForScreen(page, 'the menu after coming back', onMenu);
      await settled(page);
      expectOneRow(await localFile(page), 1);
      // The next game is a session of its own.
      await answerOnceAndEscape(page);
      await settled(page);
      const lines = crlfLines((await download(page)).text);
      assert.equal(lines.length, 3);
      checkRow(lines[2], { correctPlusWrong: 1 });
      await screenshot(page, 'weblog-back-from-cache');
      assert.deepEqual(game.problems, []);
    } finally {
      await game.close();
    }
  });
});
