// SPDX-License-Identifier: Apache-2.0
// The caregivers' report as the people it is for read it: the report file that
// boramsol-report writes and the browser's practice-log view, each at a phone's width
// (390 px) and a desktop's (1440 px). No sideways scrolling, chart labels at least
// 14 px, week labels on one line, every game listed, games without an answer counted
// but not charted. Screenshots go to the screenshot folder.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  REPO, startBrowser, openGame, waitForScreen, screenshotFolder, accessibilityViolations,
} from './harness.mjs';
import { FILE_NAME, HEADER } from './log_helpers.mjs';

const REPORT_PROGRAM = process.env.BORAMSOL_REPORT || path.join(REPO, 'build-tests', 'boramsol-report');
const WIDTHS = [{ width: 390, height: 844 }, { width: 1440, height: 900 }];

// Empty starts, short stopped games with answers and finished games, over three weeks.
function fixtureLog() {
  const row = (start, end, seconds, status, correct, wrong) =>
    `kelvory_28_boramsol,${status},${start},${end},${seconds},ko,0,${correct},${wrong},0,0,${correct}\r\n`;
  return HEADER + '\r\n' +
    row('2026-11-30T09:00:00', '2026-11-30T09:31:00', 1860, 'completed', 70, 30) +
    row('2026-12-02T10:00:00', '2026-12-02T10:00:03', 3, 'stopped', 0, 0) +
    row('2026-12-02T10:01:00', '2026-12-02T10:03:30', 150, 'stopped', 5, 0) +
    row('2026-12-09T15:00:00', '2026-12-09T15:00:02', 2, 'stopped', 0, 0) +
    row('2026-12-09T15:02:00', '2026-12-09T15:08:00', 360, 'stopped', 8, 4) +
    row('2026-12-14T09:00:00', '2026-12-14T09:00:01', 1, 'stopped', 0, 0) +
    row('2026-12-16T10:00:00', '2026-12-16T10:29:00', 1740, 'completed', 88, 12);
}
const GAMES = 7;
const WITHOUT_ANSWERS = 3;

// What a reader sees of the page or of the view (`root`): sideways overflow, the
// shown chart's label sizes, the week labels' lines, the games listed.
function measure(page, rootSelector) {
  return page.evaluate((selector) => {
    const root = document.querySelector(selector);
    const scroller = selector === 'body' ? document.documentElement : root;
    const charts = [...root.querySelectorAll('svg.chart')].filter((svg) => svg.getClientRects().length > 0);
    const labelSizes = charts.flatMap((svg) => {
      const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
      return [...svg.querySelectorAll('text')].map((t) => parseFloat(getComputedStyle(t).fontSize) * scale);
    });
    const lines = (el) => {
      const range = document.createRange();
      range.selectNodeContents(el);
      return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
    };
    const sticksOut = [...root.querySelectorAll('*')].filter((el) => {
      const r = el.getBoundingClientRect();
      return r.width > 0 && (r.right > window.innerWidth + 0.5 || r.left < -0.5);
    }).map((el) => el.tagName + '.' + el.className.baseVal + el.className);
    return {
      sideways: scroller.scrollWidth - scroller.clientWidth,
      sticksOut: sticksOut.slice(0, 5),
      charts: charts.length,
      points: charts.map((svg) => svg.querySelectorAll('circle').length),
      smallestLabel: Math.min(...labelSizes),
      weekLines: [...root.querySelectorAll('td.week')].map(lines),
      tableRows: [...root.querySelectorAll('table.rows tbody tr')].filter((tr) => tr.getClientRects().length).length,
      listed: root.querySelectorAll('.games li').length,
      text: root.innerText,
    };
  }, rootSelector);
}

function checkReadable(m, where) {
  assert.equal(m.sideways, 0, `${where}: no sideways scrolling (${m.sticksOut.join(', ')})`);
  assert.deepEqual(m.sticksOut, [], where);
  assert.equal(m.charts, 1, `${where}: one chart shows`);
  assert.deepEqual(m.points, [GAMES - WITHOUT_ANSWERS], `${where}: a point for each game with answers`);
  assert.ok(m.smallestLabel >= 14, `${where}: chart labels of ${m.smallestLabel.toFixed(1)} px`);
  assert.ok(m.text.includes(`답하기 전에 나간 게임 ${WITHOUT_ANSWERS}회`), where);
  assert.ok(!/그만둠|언어|힌트|재시작/.test(m.text), `${where}: ${m.text}`);
}

let env;
before(async () => {
  env = await startBrowser();
});
after(async () => {
  if (env) await env.close();
});

describe('the caregivers\' report, read on a phone and on a desktop', () => {
  const built = fs.existsSync(REPORT_PROGRAM);
  test('the report file', { skip: !built && `${REPORT_PROGRAM} is not built` }, async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-report-'));
    const log = path.join(folder, FILE_NAME);
    const html = path.join(folder, 'report.html');
    fs.writeFileSync(log, fixtureLog());
    execFileSync(REPORT_PROGRAM, ['-o', html, log]);
    for (const viewport of WIDTHS) {
      const context = await env.browser.newContext({ viewport, deviceScaleFactor: 1, locale: 'ko-KR' });
      try {
        const page = await context.newPage();
        await page.goto(pathToFileURL(html).href);
        const m = await measure(page, 'body');
        const where = `report file at ${viewport.width} px`;
        checkReadable(m, where);
        assert.equal(m.tableRows, GAMES, `${where}: every game is in the table`);
        assert.equal(m.weekLines.length, 8);
        assert.ok(m.weekLines.every((n) => n === 1), `${where}: week labels on one line: ${m.weekLines}`);
        assert.deepEqual(await accessibilityViolations(page), [], where);
        await page.screenshot({ path: path.join(screenshotFolder(), `report-file-${viewport.width}.png`), fullPage: true });
      } finally {
        await context.close();
      }
    }
    fs.rmSync(folder, { recursive: true, force: true });
  });

  for (const viewport of WIDTHS) {
    test(`the browser's practice-log view at ${viewport.width} px`, { timeout: 90000 }, async () => {
      const game = await openGame(env, { viewport });
      const { page } = game;
      try {
        await waitForScreen(page, 'the menu', (s) => s.menu && !s.loading);
        await page.evaluate(([name, text]) => window.Module.FS.writeFile(`/session_logs/${name}`, text),
          [FILE_NAME, fixtureLog()]);
        await page.click('#log-open');
        await page.waitForSelector('#log-view:not([hidden]) .games');
        const m = await measure(page, '#log-view');
        const where = `practice-log view at ${viewport.width} px`;
        checkReadable(m, where);
        assert.equal(m.listed, GAMES, `${where}: every game is in the dated list`);
        assert.ok(m.text.includes('2026년 12월 16일 (수)'), where);
        assert.deepEqual(await accessibilityViolations(page), [], where);
        await page.screenshot({ path: path.join(screenshotFolder(), `report-view-${viewport.width}.png`) });
        // The list further down, scrolled to as a reader would.
        await page.locator('#log-view .games li').last().scrollIntoViewIfNeeded();
        await page.screenshot({ path: path.join(screenshotFolder(), `report-view-${viewport.width}-list.png`) });
        const back = await page.locator('#log-back').boundingBox();
        assert.ok(back && back.x >= 0 && back.x + back.width <= viewport.width, `${where}: the back button fits`);
        assert.deepEqual(game.problems, []);
      } finally {
        await game.close();
      }
    });
  }
});
