// SPDX-License-Identifier: Apache-2.0
// The real desktop program (build-tests/boramsol, or BORAMSOL_DESKTOP_PROGRAM)
// connected with a code to a family database on the test server, played in a virtual
// X screen by connected_desktop.sh: each game left with Escape arrives as one document.

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { access, mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { DEVICE_ROLE } from '../../web/sync/design.js';
import { TestServer } from './test_server.mjs';

const run = promisify(execFile);
const built = (name) => new URL(`../../build-tests/${name}`, import.meta.url).pathname;
const program = process.env.BORAMSOL_DESKTOP_PROGRAM || built('boramsol');
const codeMaker = process.env.BORAMSOL_SYNC_SENDER_CHECK || built('boramsol_sync_sender_check');
const script = new URL('./connected_desktop.sh', import.meta.url).pathname;

const DB = '/family';
const admin = { name: 'admin', password: 'admin-pw' };
const device = { name: 'pc-1', password: 'k7Q2-mX9p-Lr4T-vB8z' };

let server;

before(async () => {
  for (const file of [program, codeMaker]) {
    await access(file).catch(() => {
      throw new Error(`${file} is not built: build the native suite (build-tests/) with libcurl`);
    });
  }
  server = await TestServer.create();
  let r = await server.request('PUT', `/_config/admins/${admin.name}`, { body: admin.password });
  assert.equal(r.status, 200, JSON.stringify(r.body));
  r = await server.request('PUT', `/_users/org.couchdb.user:${device.name}`, {
    user: admin, body: { name: device.name, password: device.password, roles: [DEVICE_ROLE], type: 'user' },
  });
  assert.equal(r.status, 201, JSON.stringify(r.body));
  await server.setUpFamilyDatabase(DB, admin);
});

after(async () => {
  await server?.remove();
});

test('a connected desktop sends each finished game once', async () => {
  const { stdout } = await run(codeMaker, ['code', `${server.url}${DB}`, device.name, device.password]);
  const code = stdout.trim().replace(/^code=/, '');
  assert.match(code, /^BRS1-[0-9A-HJKMNP-TV-Z-]+$/);
  const rowsUrl = `${server.url}${DB}/_all_docs?startkey=%22row:%22&endkey=%22row:%EF%BF%B0%22`;
  const result = await run('bash', [script, program, code, rowsUrl, `${admin.name}:${admin.password}`],
    { timeout: 100000 }).catch((e) => assert.fail(`${e.stdout}\n${e.stderr}`));
  assert.match(result.stdout, /2 games, 2 row documents/);
  // The documents are the rows as the device wrote them, under its own name.
  const all = await server.request('GET', `${DB}/_all_docs?include_docs=true&startkey="row:"&endkey="row:\ufff0"`,
    { user: admin });
  assert.equal(all.body.rows.length, 2);
  for (const { doc } of all.body.rows) {
    assert.equal(doc.device, device.name);
    assert.equal(doc.player, 'first');
    assert.match(doc.row, /^kelvory_28_boramsol,stopped,/);
  }
});

test('a code the server refuses is said so and not kept', async () => {
  const home = await mkdtemp(join(tmpdir(), 'boramsol-connect-'));
  try {
    const { stdout } = await run(codeMaker, ['code', `${server.url}${DB}`, device.name, 'not-the-password-1']);
    const code = stdout.trim().replace(/^code=/, '');
    const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data') };
    const failed = await run(program, ['--connect', code], { env }).then(() => null, (e) => e);
    assert.ok(failed, 'a wrong password connected');
    assert.equal(failed.code, 1);
    assert.match(failed.stderr, /연결 코드가 틀렸거나 취소되었습니다/);
    assert.deepEqual(await readdir(join(home, 'data', 'boramsol')).catch(() => []), []);
  } finally {
    await rm(home, { recursive: true, force: true });
  }
});
