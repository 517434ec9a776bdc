// SPDX-License-Identifier: Apache-2.0
// The browser's practice log against a browser killed outright (SIGKILL of Chromium
// and all its processes) right after a game, on a persistent profile whose log was
// stored by the build before this one and is taken over by this one: for each size,
// RUNS kills, each counted as rows expected against the rows a fresh start finds,
// with the time from the start to the loaded log; before them, five kills during
// the first loads of the log taken over (0 to 1000 ms after the page is asked for),
// each followed by a start that must find the log whole.
// Goal: the row kept in at least 19 of 20 runs at 10,000 and at 300,000 rows.
//
//   node bench/log_kill_bench.mjs [--runs=N] [--sizes=10000,300000] [--delay=MS] [SITE]
//
// --delay waits that long after Escape before the kill (default 0). SITE defaults
// to build-web/site; needs tests/browser/node_modules (npm ci there). A missed goal
// still exits 0; a failure to measure exits 2.
import { logBenchArgs } from './log_args.mjs';

const { option, numbers } = logBenchArgs();
const runs = Number(option('runs', '20'));
const sizes = numbers('sizes', '10000,300000');
const delay = Number(option('delay', '0'));

const { waitForScreen, onMenu, answerQuestions } = await import('../tests/browser/harness.mjs');
const { startSite, newProfile, startChromium, openOn, loaded, fileOf, rowsOf, logOf, storeAsEarlierBuild, blankOn,
  linesOf } = await import('../tests/browser/killable.mjs');

async function measure(size) {
  const profile = newProfile();
  const earlier = logOf(rowsOf(size));
  let chromium = await startChromium(profile);
  await storeAsEarlierBuild(await blankOn(chromium, site.baseUrl), earlier);
  await chromium.close();
  // First, the browser killed during the first loads of the new build: the log
  // must come through whole.
  let wholeAfterLoadKills = 0;
  const loadKills = [0, 100, 300, 600, 1000];
  for (const ms of loadKills) {
    chromium = await startChromium(profile);
    const page = await chromium.context.newPage();
    page.goto(site.baseUrl).catch(() => {});
    await new Promise((r) => setTimeout(r, ms));
    await chromium.kill();
    chromium = await startChromium(profile);
    const again = await openOn(chromium, site.baseUrl);
    await loaded(again);
    if ((await fileOf(again)) === earlier) wholeAfterLoadKills += 1;
    await chromium.close();
  }
  let kept = 0;
  let expected = size + 1;
  const loads = [];
  for (let run = 0; run < runs; run++) {
    chromium = await startChromium(profile);
    const started = Date.now();
    let page = await openOn(chromium, site.baseUrl);
    await loaded(page);
    loads.push(Date.now() - started);
    const before = await fileOf(page);
    if (!before.startsWith(earlier)) throw new Error(`run ${run}: the earlier build's log is not whole`);
    expected = linesOf(before).length + 1;
    await answerQuestions(page, 1);
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'the menu after Escape', onMenu);
    if (delay) await new Promise((r) => setTimeout(r, delay));
    await chromium.kill();
    chromium = await startChromium(profile);
    page = await openOn(chromium, site.baseUrl);
    await loaded(page);
    const after = await fileOf(page);
    if (!after.startsWith(before)) throw new Error(`run ${run}: rows stored before were changed`);
    if (linesOf(after).length === expected) kept += 1;
    else if (linesOf(after).length > expected) throw new Error(`run ${run}: ${linesOf(after).length - expected} rows too many`);
    await chromium.close();
  }
  loads.sort((a, b) => a - b);
  return { size, runs, kept, medianLoadMs: loads[Math.floor(loads.length / 2)], goal: kept >= Math.ceil(runs * 0.95),
    loadKills: `${wholeAfterLoadKills} / ${loadKills.length}` };
}

let site;
try {
  site = await startSite();
  console.log(`log kill bench: ${runs} runs per size, kill ${delay} ms after Escape`);
  console.log('rows      kept / runs   median load (ms)   goal (19 of 20)   whole after a kill in the first load');
  for (const size of sizes) {
    const r = await measure(size);
    console.log(`${String(r.size).padEnd(9)} ${String(r.kept).padStart(4)} / ${String(r.runs).padEnd(4)}   ` +
      `${String(r.medianLoadMs).padStart(16)}   ${(r.goal ? 'met' : 'MISSED').padEnd(15)}   ${r.loadKills}`);
  }
} catch (error) {
  console.error(`log kill bench: ${error.stack || error}`);
  process.exitCode = 2;
} finally {
  if (site) await site.close();
}
