// SPDX-License-Identifier: Apache-2.0
// The practice log's view ("연습 기록 보기") is the file: every row a game (identical
// rows too), the lines it could not read said, no "no record" while the file has
// lines, its list in pages; and "보내기", which shares the caregivers' report page
// and a short text where the browser can share files and downloads the page
// elsewhere. The log is put straight into the game's file system, as the storage
// would load it.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  REPO, startBrowser, openGame, waitForScreen, pollUntil, screenshot, accessibilityViolations, READ_FIRST_MS,
} from './harness.mjs';
import { FILE_NAME, HEADER } from './log_helpers.mjs';

const NO_LOG_YET = '아직 연습 기록이 없습니다. 게임을 한 번 하고 나면 여기에서 보실 수 있습니다.';
const REPORT_PROGRAM = process.env.BORAMSOL_REPORT || path.join(REPO, 'build-tests', 'boramsol-report');
const GUARD = { timeout: 90000 };

const row = (start, status, right, wrong, seconds) => {
  const end = start.slice(0, 11) + '23:59:59';
  return `kelvory_28_boramsol,${status},${start},${end},${seconds},ko,0,${right},${wrong},0,0,${right}\r\n`;
};
// Two games left within the same second (one row twice), a level finished and left,
// a short game, and lines that are not rows: a line of junk and a cut-off row.
const today = new Date();
const two = (n) => String(n).padStart(2, '0');
const recent = (daysAgo, hour) => {
  const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() - daysAgo, hour);
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(hour)}:00:00`;
};
const SAME = row(recent(1, 10), 'stopped', 3, 1, 35);
const MIXED = HEADER + '\r\n' + SAME + SAME +
  row(recent(1, 11), 'stopped', 12, 3, 400) +
  'this is not a row\r\n' +
  row(recent(2, 9), 'completed', 90, 10, 1800) +
  'kelvory_28_boramsol,stopped,2026-01-0\r\n' +
  row(recent(30, 9), 'stopped', 0, 0, 2);
const MIXED_GAMES = 5;

let env;
before(async () => {
  env = await startBrowser();
});
after(async () => {
  if (env) await env.close();
});

async function withLog(text, options, body) {
  const game = await openGame(env, options);
  try {
    const { page } = game;
    await waitForScreen(game.page, 'the menu', (s) => s.menu && !s.loading, 60000);
    await page.evaluate(([name, t]) => window.Module.FS.writeFile(`/session_logs/${name}`, t), [FILE_NAME, text]);
    await body(page, game);
  } finally {
    await game.close();
  }
}

function readView(page) {
  return page.evaluate(() => {
    const view = document.getElementById('log-view');
    const chart = document.getElementById('log-chart');
    return {
      open: !view.hidden,
      ready: !!chart.querySelector('.cards, .empty'),
      note: document.getElementById('log-note').textContent,
      cards: [...chart.querySelectorAll('.card')].map((c) => c.textContent),
      games: [...chart.querySelectorAll('.games li')].map((li) => li.textContent),
      skipped: (chart.querySelector('.skipped') || {}).textContent || '',
      empty: (chart.querySelector('.empty') || {}).textContent || '',
      more: [...chart.querySelectorAll('button[data-more]')].map((b) => b.textContent),
      share: !document.getElementById('log-share').hidden,
      shareNote: document.getElementById('log-share-note').textContent,
      text: view.innerText,
    };
  });
}

// The view open and read: its buttons take no press in the moment after they show.
async function openView(page) {
  await page.click('#log-open');
  const view = await pollUntil(() => readView(page), (v) => v.ready, 'the view with its cards', 20000);
  await page.waitForTimeout(READ_FIRST_MS);
  return view;
}

describe('the practice log view is the file', () => {
  test('identical rows are two games, unreadable lines are said, words a caregiver reads right', GUARD, async () => {
    await withLog(MIXED, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true }, async (page) => {
      const view = await openView(page);
      assert.ok(view.cards[0].includes(`${MIXED_GAMES}회`), view.cards.join(' | '));
      assert.equal(view.games.length, MIXED_GAMES);
      assert.equal(view.games.filter((g) => g.includes('35초')).length, 2, 'both games of the same second');
      assert.equal(view.skipped, '읽을 수 없는 줄 2개는 건너뛰었습니다.');
      assert.ok(view.games.some((g) => g.includes('3단계 마침') && !g.includes('3단계까지')), view.games.join(' | '));
      assert.ok(view.games.some((g) => g.includes('끝까지 마침')));
      assert.ok(view.cards.some((c) => c.includes('연습한 시간') && c.includes('37분')), view.cards.join(' | '));
      assert.ok(view.share, 'the view offers 보내기');
      assert.deepEqual(await accessibilityViolations(page), []);
      await screenshot(page, 'view-mixed-390');
    });
  });

  test('a file with lines but no readable row opens the view and says so; only a header is no record', GUARD, async () => {
    await withLog(HEADER + '\r\nnot a row\r\nnor,this\r\n', {}, async (page) => {
      const view = await openView(page);
      assert.equal(view.empty, '읽을 수 있는 게임 기록이 없습니다.');
      assert.equal(view.skipped, '읽을 수 없는 줄 2개는 건너뛰었습니다.');
      assert.ok(!view.text.includes('아직 연습 기록이 없습니다'), view.text);
      assert.notEqual(view.note, NO_LOG_YET);
    });
    await withLog(HEADER + '\r\n', {}, async (page) => {
      await page.click('#log-open');
      const view = await pollUntil(() => readView(page), (v) => v.note === NO_LOG_YET, 'the note on the menu');
      assert.equal(view.open, false);
    });
  });

  test('a long log lists its games in pages of whole days, the rest on demand', GUARD, async () => {
    // 1,000 games, ten a day over 100 days.
    let text = HEADER + '\r\n';
    for (let day = 0; day < 100; day++) {
      const d = new Date(2024, 0, 1 + day);
      const date = `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
      for (let i = 0; i < 10; i++) text += row(`${date}T${two(8 + i)}:00:00`, 'stopped', 4, 1, 120);
    }
    await withLog(text, {}, async (page) => {
      let view = await openView(page);
      assert.ok(view.cards[0].includes('1000회'), view.cards[0]);
      assert.equal(view.games.length, 50);
      assert.deepEqual(view.more, ['지난 게임 더 보기 (남은 게임 950회)']);
      await page.click('#log-chart button[data-more]');
      view = await readView(page);
      assert.equal(view.games.length, 100);
      assert.deepEqual(view.more, ['지난 게임 더 보기 (남은 게임 900회)']);
      const focused = await page.evaluate(() => [document.activeElement.className, document.activeElement.textContent]);
      assert.deepEqual(focused, ['day', '2024년 4월 4일 (목)'], 'the keys go on at the first new day');
      for (let i = 0; i < 18; i++) {
        // Each page is read before the next is asked for.
        await page.waitForTimeout(READ_FIRST_MS);
        await page.click('#log-chart button[data-more]');
      }
      view = await readView(page);
      assert.equal(view.games.length, 1000);
      assert.deepEqual(view.more, []);
      // The list is in order, newest first, every day once.
      const days = await page.evaluate(() => [...document.querySelectorAll('#log-chart .day')].map((h) => h.textContent));
      assert.equal(days.length, 100);
      assert.equal(new Set(days).size, 100);
    });
  });
});

describe('보내기', () => {
  test('without file sharing it downloads the report page boramsol-report makes of the same file', GUARD, async () => {
    await withLog(MIXED, { viewport: { width: 1366, height: 768 } }, async (page) => {
      await openView(page);
      assert.equal(await page.evaluate(() => typeof navigator.canShare === 'function' &&
        navigator.canShare({ files: [new File(['x'], 'x.html', { type: 'text/html' })] })), false,
      'this Chromium cannot share files');
      const [file] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }), page.click('#log-share')]);
      assert.equal(file.suggestedFilename(), 'boramsol-report.html');
      const html = fs.readFileSync(await file.path(), 'utf8');
      assert.match(html, /^<!DOCTYPE html>/);
      assert.ok(html.includes('<span class="label">연습한 게임</span><span class="value">5회</span>'));
      assert.ok(html.includes('3단계 마침'));
      assert.ok(html.includes('읽을 수 없는 줄 2개는 건너뛰었습니다.'));
      const view = await pollUntil(() => readView(page), (v) => v.shareNote !== '', 'the note after the download');
      assert.match(view.shareNote, /보고서 파일을 내려받았습니다/);
      await screenshot(page, 'view-after-download-1366');

      // The same bytes as the report program writes of the same file, but for the
      // moment it was made and the list of the files it read, which the report sent
      // from the browser leaves out.
      assert.ok(!html.includes(FILE_NAME) && !html.includes('읽은 파일'), 'no file of the game named');
      if (fs.existsSync(REPORT_PROGRAM)) {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-share-'));
        fs.writeFileSync(path.join(folder, FILE_NAME), MIXED);
        execFileSync(REPORT_PROGRAM, ['-o', 'out.html', FILE_NAME], { cwd: folder });
        const made = (t) => t.replace(/<p class="made">[^<]*<\/p>/, '');
        const files = (t) => t.replace(/<p>읽은 파일:<\/p>\n<ul>\n(<li>.*<\/li>\n)*<\/ul>\n/, '');
        assert.equal(made(html), files(made(fs.readFileSync(path.join(folder, 'out.html'), 'utf8'))));
        fs.rmSync(folder, { recursive: true, force: true });
      }
    });
  });

  test('with file sharing it hands over the report page and a short text', GUARD, async () => {
    const stub = () => {
      window.__shared = [];
      Object.defineProperty(navigator, 'canShare', {
        configurable: true,
        value: (data) => !!(data && data.files && data.files.every((f) => f instanceof File)),
      });
      Object.defineProperty(navigator, 'share', {
        configurable: true,
        value: async (data) => {
          const f = data.files[0];
          window.__shared.push({ name: f.name, type: f.type, html: await f.text(), text: data.text, files: data.files.length });
        },
      });
    };
    await withLog(MIXED, { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, initScript: stub },
      async (page) => {
        await openView(page);
        let downloaded = false;
        page.on('download', () => { downloaded = true; });
        await page.click('#log-share');
        const shared = await pollUntil(() => page.evaluate(() => window.__shared), (s) => s.length === 1, 'the share');
        const [{ name, type, html, text, files }] = shared;
        assert.deepEqual({ name, type, files }, { name: 'boramsol-report.html', type: 'text/html', files: 1 });
        assert.match(html, /^<!DOCTYPE html>[\s\S]*<title>보람솔 연습 기록<\/title>/);
        const lines = text.split('\n');
        assert.match(lines[0], /^보람솔 연습 기록 \(\d{4}년 \d+월 \d+일 \(.\)\)$/);
        assert.equal(lines[1], '연습한 게임: 5회 (끝까지 마침 1회), 연습한 시간 37분');
        assert.equal(lines[2], '가장 멀리 간 단계: 20단계');
        assert.equal(lines[3], '최근 7일: 4회, 37분, 가장 멀리 간 단계 20단계');
        const view = await pollUntil(() => readView(page), (v) => v.shareNote !== '', 'the note after sharing');
        assert.equal(view.shareNote, '보고서를 보냈습니다.');
        assert.equal(downloaded, false);
      });
  });
});
