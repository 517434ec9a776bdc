// SPDX-License-Identifier: Apache-2.0
// The practice log's view ("연습 기록 보기") opened on long logs in Debian's headless
// Chromium, no throttling: from the press until the view's cards are on the screen
// (the frame after they were put in), the longest stretch the page did not answer
// meanwhile (the longest gap of a 4 ms timer), and the press of "지난 게임 더 보기".
// Goals: 200 ms at 10,000 rows, 1 s at 300,000 rows.
//
// The first opening of a page and the median of the later ones are told apart.
//   node bench/log_view_bench.mjs [--rows=10000,300000] [--runs=4] [SITE]
// SITE defaults to build-web/site. Needs tests/browser/node_modules (npm ci there).
// A missed goal still exits 0; a failure to measure exits 2.
import { logBenchArgs } from './log_args.mjs';

const { option, numbers } = logBenchArgs();
const ROWS = numbers('rows', '10000,300000');
const RUNS = Number(option('runs', '4'));

const { startBrowser, openGame, waitForScreen } = await import('../tests/browser/harness.mjs');
const { FILE_NAME, HEADER } = await import('../tests/browser/log_helpers.mjs');
const GOALS = { 10000: 200, 300000: 1000 };
const LONG = 300000;  // ms: the view of the build before this one took 99 s at 300,000 rows

// A log of `rows` games as a player who plays three a day writes it: finished games,
// games left after some levels, starts left at once, and now and then two games left
// in the same second (identical rows).
function writeLog(page, rows) {
  return page.evaluate(([count, name, header]) => {
    const two = (n) => String(n).padStart(2, '0');
    const lines = [header];
    let day = Date.UTC(2000, 0, 1) / 86400000;
    for (let i = 0; i < count; i++) {
      if (i % 3 === 0) day++;
      const d = new Date(day * 86400000);
      const date = `${d.getUTCFullYear()}-${two(d.getUTCMonth() + 1)}-${two(d.getUTCDate())}`;
      const hour = 9 + (i % 3) * 4;
      const start = `${date}T${two(hour)}:00:00`;
      const kind = i % 7;
      const [status, right, wrong, seconds] =
        kind === 0 ? ['stopped', 0, 0, 3] :
        kind < 3 ? ['completed', 80 + (i % 20), 20 - (i % 20), 1800] :
        ['stopped', 4 * kind, kind, 60 * kind];
      const end = `${date}T${two(hour)}:${two(Math.floor(seconds / 60) % 60)}:${two(seconds % 60)}`;
      const line = `kelvory_28_boramsol,${status},${start},${end},${seconds},ko,0,${right},${wrong},0,0,${right}`;
      lines.push(line);
      if (i % 1000 === 999 && i + 1 < count) {
        lines.push(line);  // left twice within one second
        i++;
      }
    }
    window.Module.FS.writeFile(`/session_logs/${name}`, lines.join('\r\n') + '\r\n');
    return lines.length - 1;
  }, [rows, FILE_NAME, HEADER]);
}

// One opening: press to the frame after the cards, with the longest stall of a 4 ms timer.
function openOnce(page) {
  return page.evaluate((limit) => new Promise((resolve, reject) => {
    const chart = document.getElementById('log-chart');
    let last = performance.now();
    let stall = 0;
    const probe = setInterval(() => {
      const t = performance.now();
      stall = Math.max(stall, t - last);
      last = t;
    }, 4);
    const give = setTimeout(() => { clearInterval(probe); reject(new Error('the view did not open')); }, limit);
    const start = performance.now();
    const shown = () => chart.querySelector('.cards, .empty');
    let inserted = 0;
    const done = () => {
      inserted = performance.now() - start;
      requestAnimationFrame(() => setTimeout(() => {
        const opened = performance.now() - start;
        clearInterval(probe);
        clearTimeout(give);
        stall = Math.max(stall, performance.now() - last);
        resolve({ opened, inserted, stall, games: chart.querySelectorAll('.games li').length,
          cards: [...chart.querySelectorAll('.card .value')].map((e) => e.textContent) });
      }, 0));
    };
    const watch = new MutationObserver(() => {
      if (shown()) {
        watch.disconnect();
        done();
      }
    });
    watch.observe(chart, { childList: true });
    document.getElementById('log-open').click();
    if (shown()) {
      watch.disconnect();
      done();
    }
  }), LONG);
}

// The next page of the list: press to the frame after it.
function moreOnce(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const button = document.querySelector('#log-chart button[data-more]');
    if (!button) {
      resolve(null);
      return;
    }
    const start = performance.now();
    button.click();
    requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
  }));
}

function median(values) {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

let env;
try {
  env = await startBrowser();
  console.log(`== the practice log's view in ${process.env.CHROMIUM || 'chromium'}, 1440 x 900, ` +
    `site ${process.env.BORAMSOL_SITE}, ${RUNS} openings a page`);
  for (const rows of ROWS) {
    const game = await openGame(env, { viewport: { width: 1440, height: 900 } });
    const { page } = game;
    try {
      await waitForScreen(page, 'the menu', (s) => s.menu && !s.loading, 60000);
      const written = await writeLog(page, rows);
      const runs = [];
      const more = [];
      for (let i = 0; i < RUNS; i++) {
        const run = await openOnce(page);
        runs.push(run);
        const m = await moreOnce(page);
        if (m !== null) more.push(m);
        await page.evaluate(() => document.getElementById('log-back').click());
        // A very slow view is measured once.
        if (run.opened > 10000) break;
      }
      // The first opening runs the game's code for the first time (the browser has not
      // optimised it yet): it is what a player meets first, so it is judged too.
      const first = runs[0].opened;
      const later = runs.length > 1 ? median(runs.slice(1).map((r) => r.opened)) : first;
      const stall = Math.max(...runs.map((r) => r.stall));
      const goal = GOALS[rows];
      const judge = (v) => (v <= goal ? 'met' : 'MISSED');
      const verdict = goal ? `goal ${goal} ms: first ${judge(first)}, later ${judge(later)}` : '';
      console.log(`  ${String(written).padStart(7)} rows: opens in ${first.toFixed(0).padStart(6)} ms the first time, ` +
        `${later.toFixed(0)} ms later (runs ${runs.map((r) => r.opened.toFixed(0)).join(', ')}), ` +
        `in the page after ${runs[0].inserted.toFixed(0)} ms the first time, page held at most ${stall.toFixed(0)} ms, ` +
        `${runs[0].games} games listed first, games card ${runs[0].cards[0] || '-'}` +
        (more.length ? `, next page in ${median(more).toFixed(0)} ms` : '') + `  ${verdict}`);
    } finally {
      await game.close();
    }
  }
} catch (error) {
  console.error(`log view bench: ${error.stack || error}`);
  process.exitCode = 2;
} finally {
  if (env) await env.close();
}
