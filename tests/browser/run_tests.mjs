// SPDX-License-Identifier: Apache-2.0
// The browser suite as `npm test` runs it: the files that do not time anything run
// four at a time (each has its own server on a port of its own and its own browser
// profile), then the files that measure or race the clock run one by one, so that
// no other browser takes the machine from under them.
//   node run_tests.mjs            every *.test.mjs here
// It ends with the first failing group's status (both groups always run).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));

// Files that time things: a download held up or stalled for a set time, the order of
// frames, a second press inside the press guard's window, the loading's waits; the
// engines' cases (Firefox, WebKit in Xvfb); the files that kill a browser part-way;
// and the ways of leaving a game, which go back and forth a set time after a load.
export const ALONE = [
  'double_taps.test.mjs',
  'engines_chromium.test.mjs',
  'engines_firefox.test.mjs',
  'engines_webkit.test.mjs',
  'frame_order.test.mjs',
  'loading.test.mjs',
  'log_engines.test.mjs',
  'log_faults.test.mjs',
  'log_once.test.mjs',
  'press_guard.test.mjs',
  'slow_download.test.mjs',
  'stopping.test.mjs',
];
const TOGETHER = 4;

const files = fs.readdirSync(HERE).filter((name) => name.endsWith('.test.mjs')).sort();
const unknown = ALONE.filter((name) => !files.includes(name));
if (unknown.length) {
  console.error(`run_tests: no such test file: ${unknown.join(', ')}`);
  process.exit(2);
}
const groups = [
  { concurrency: TOGETHER, files: files.filter((name) => !ALONE.includes(name)) },
  { concurrency: 1, files: ALONE },
];

let status = 0;
for (const group of groups) {
  if (!group.files.length) continue;
  const run = spawnSync(process.execPath, ['--test', `--test-concurrency=${group.concurrency}`, ...group.files],
    { cwd: HERE, stdio: 'inherit' });
  const code = run.error ? 1 : run.status ?? 1;
  if (run.error) console.error(`run_tests: ${run.error.message}`);
  if (code !== 0 && status === 0) status = code;
}
process.exit(status);
