// SPDX-License-Identifier: Apache-2.0
// The site archive for a home server (scripts/web.sh --package): one folder named for
// the game's version with the site, the nginx recipe and the read-me; unpacked, the
// project's server serves its site/ and the game plays from it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { REPO, startBrowser, openGame, answerQuestions } from './harness.mjs';

const version = fs.readFileSync(path.join(REPO, 'CMakeLists.txt'), 'utf8')
  .match(/^project\(boramsol VERSION ([0-9.]+)/m)[1];
const archive = process.env.BORAMSOL_SITE_ARCHIVE ||
  path.join(REPO, 'build-web', `boramsol-site-${version}.tar.gz`);
let unpacked;
let env;

before(() => {
  if (!fs.existsSync(archive)) {
    throw new Error(`${archive} is missing: run scripts/web.sh --package first`);
  }
  unpacked = fs.mkdtempSync(path.join(os.tmpdir(), 'boramsol-site-archive-'));
  execFileSync('tar', ['-xzf', archive, '-C', unpacked]);
});
after(async () => {
  if (env) await env.close();
  if (unpacked) fs.rmSync(unpacked, { recursive: true, force: true });
});

test('the archive holds one folder named for the version, with the site, the nginx recipes, the update script and the read-me', () => {
  assert.deepEqual(fs.readdirSync(unpacked), [`boramsol-site-${version}`]);
  const top = path.join(unpacked, `boramsol-site-${version}`);
  assert.deepEqual(fs.readdirSync(top).sort(), ['README.txt', 'nginx', 'site', 'update-site.sh']);
  assert.ok(fs.statSync(path.join(top, 'update-site.sh')).mode & 0o100, 'update-site.sh is executable');
  const listing = execFileSync('tar', ['--numeric-owner', '-tvzf', archive], { encoding: 'utf8' }).trim().split('\n');
  assert.ok(listing.every((line) => /^\S+ 0\/0 /.test(line)), 'every entry owned by root');
  const recipe = fs.readFileSync(path.join(top, 'nginx', 'boramsol.conf'), 'utf8');
  for (const want of ['listen 443 ssl', 'ssl_certificate ', 'gzip_static on;', 'root /srv/boramsol/site;',
    "script-src 'self' 'wasm-unsafe-eval'", 'max-age=31536000, immutable']) {
    assert.ok(recipe.includes(want), `the recipe has ${want}`);
  }
  const site = path.join(top, 'site');
  // The same files as the build's own site folder.
  const built = path.join(REPO, 'build-web', 'site');
  if (fs.existsSync(built)) assert.deepEqual(fs.readdirSync(site).sort(), fs.readdirSync(built).sort());
  assert.ok(fs.existsSync(path.join(site, 'index.html')));
  assert.ok(fs.existsSync(path.join(site, 'sw.js')));
});

test('the unpacked site is served and a game plays from it', { timeout: 90000 }, async () => {
  process.env.BORAMSOL_SITE = path.join(unpacked, `boramsol-site-${version}`, 'site');
  env = await startBrowser();
  const game = await openGame(env);
  try {
    await answerQuestions(game.page, 2);
    assert.deepEqual(game.problems, []);
  } finally {
    await game.close();
  }
});
