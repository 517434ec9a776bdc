// SPDX-License-Identifier: Apache-2.0
// The desktop's sending (sync/couch_client, sync/http_curl, sync/sync_sender) over
// libcurl to a test server with the design document, and to small servers of this
// file's own that hang, answer junk or show a certificate that is not valid. The C++
// side is the program boramsol_sync_sender_check, built with the native suite in
// build-tests/ (or wherever BORAMSOL_SYNC_SENDER_CHECK names).

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { access, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer as createHttpServer } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import { createServer as createNetServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { DEVICE_ROLE } from '../../web/sync/design.js';
import { TestServer } from './test_server.mjs';

const run = promisify(execFile);
const program = process.env.BORAMSOL_SYNC_SENDER_CHECK ||
  new URL('../../build-tests/boramsol_sync_sender_check', import.meta.url).pathname;

const DB = '/family';
const admin = { name: 'admin', password: 'admin-pw' };
const tablet = { name: 'tablet-1', password: 'pw-1' };
const HEADER = 'game,status,started_at,ended_at,duration_seconds,language,levels_cleared,' +
  'correct_actions,wrong_actions,hints_used,restarts,score\r\n';

// `count` different rows, one a minute from `first`.
function rows(first, count) {
  let text = '';
  for (let i = first; i < first + count; i++) {
    const day = String(1 + Math.floor(i / 1440)).padStart(2, '0');
    const time = `${String(Math.floor(i / 60) % 24).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}`;
    text += `kelvory_28_boramsol,stopped,2026-12-${day}T${time}:00,2026-12-${day}T${time}:30,30,ko,0,` +
      `${i % 7},1,0,0,${i % 7}\r\n`;
  }
  return text;
}

// What the program says, as an object of its key=value words.
async function check(...args) {
  const { stdout } = await run(program, args, { timeout: 60000 });
  return Object.fromEntries(stdout.trim().split(/\s+/).map((w) => w.split('=')));
}

async function listen(server) {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server.address().port;
}

describe('the desktop sends a player\'s rows', () => {
  let server;
  let folder;
  const log = () => join(folder, 'p1.csv');
  const checkpoint = () => join(folder, 'p1.checkpoint');
  const send = (user = tablet, device = 'tablet-1') =>
    check('send', `${server.url}${DB}`, user.name, user.password, device, 'p1', log(), checkpoint());
  const storedRows = async () => {
    const all = await server.request('GET', `${DB}/_all_docs?startkey="row:"&endkey="row:\ufff0"`, { user: admin });
    assert.equal(all.status, 200);
    return all.body.rows.length;
  };
  const setUpDatabase = () => server.setUpFamilyDatabase(DB, admin);

  before(async () => {
    await access(program).catch(() => {
      throw new Error(`${program} is not built: build the native suite (build-tests/) with libcurl ` +
        '(libcurl4-openssl-dev, scripts/bootstrap.sh --test), or name it in BORAMSOL_SYNC_SENDER_CHECK');
    });
    folder = await mkdtemp(join(tmpdir(), 'boramsol-sender-'));
    server = await TestServer.create();
    let r = await server.request('PUT', `/_config/admins/${admin.name}`, { body: admin.password });
    assert.equal(r.status, 200, JSON.stringify(r.body));
    r = await server.request('PUT', `/_users/org.couchdb.user:${tablet.name}`, {
      user: admin, body: { name: tablet.name, password: tablet.password, roles: [DEVICE_ROLE], type: 'user' },
    });
    assert.equal(r.status, 201, JSON.stringify(r.body));
    await setUpDatabase();
  });

  after(async () => {
    await server?.remove();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test('in batches, once: again nothing new, then only what came after', async () => {
    await writeFile(log(), HEADER + rows(0, 450));
    assert.deepEqual(await send(), { failure: 'NONE', stored: '450', checkpoint: '450', refused: '0' });
    assert.equal(await storedRows(), 450);
    assert.match(await readFile(checkpoint(), 'utf8'), /^450 [0-9a-f]{64}$/);

    assert.deepEqual(await send(), { failure: 'NONE', stored: '0', checkpoint: '450', refused: '0' });
    await writeFile(log(), HEADER + rows(0, 453));
    assert.deepEqual(await send(), { failure: 'NONE', stored: '3', checkpoint: '453', refused: '0' });
    assert.equal(await storedRows(), 453);
  });

  test('a wrong code is refused and the checkpoint stays', async () => {
    const before = await readFile(checkpoint(), 'utf8');
    await writeFile(log(), HEADER + rows(0, 460));
    assert.equal((await send({ ...tablet, password: 'wrong' })).failure, 'UNAUTHORIZED');
    // Rows named as another device's are refused by the database's rules.
    const other = await check('send', `${server.url}${DB}`, tablet.name, tablet.password, 'tablet-2', 'p1',
      log(), join(folder, 'other.checkpoint'));
    assert.equal(other.failure, 'REFUSED');
    assert.equal(other.refused, '200');
    assert.equal(await readFile(checkpoint(), 'utf8'), before);
    assert.equal(await storedRows(), 453);
  });

  test('the server stopped, then back: unreachable, then everything that waited', async () => {
    await server.stop();
    assert.equal((await send()).failure, 'UNREACHABLE');
    await server.start();
    assert.deepEqual(await send(), { failure: 'NONE', stored: '7', checkpoint: '460', refused: '0' });
  });

  test('a server put back without the rows gets them all again; a restored log sends no duplicate', async () => {
    assert.equal((await server.request('DELETE', DB, { user: admin })).status, 200);
    await setUpDatabase();
    assert.deepEqual(await send(), { failure: 'NONE', stored: '460', checkpoint: '460', refused: '0' });
    assert.equal(await storedRows(), 460);

    // An older copy of the log put back on the device: its rows go again, none twice.
    await writeFile(log(), HEADER + rows(0, 100));
    assert.deepEqual(await send(), { failure: 'NONE', stored: '100', checkpoint: '100', refused: '0' });
    assert.equal(await storedRows(), 460);
  });

  test('a plain http address to another computer is refused before any connection', async () => {
    await writeFile(log(), HEADER + rows(0, 1));
    for (const url of ['http://couch.example.org/family', 'http://127.0.0.2:5984/family',
      'http://localhost.example.org/family']) {
      const said = await check('send', url, tablet.name, tablet.password, 'tablet-1', 'p1', log(), checkpoint());
      assert.deepEqual(said, { failure: 'ADDRESS_REFUSED', problem: 'PLAIN_HTTP' }, url);
    }
  });
});

describe('the desktop\'s transport against servers that misbehave', () => {
  const closers = [];
  after(async () => {
    for (const close of closers) await close();
  });

  async function serve(handler) {
    const server = createHttpServer(handler);
    const port = await listen(server);
    closers.push(() => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }));
    return `http://127.0.0.1:${port}/family`;
  }

  test('an answer of 500, of junk or too large is no stored batch', async () => {
    const folder = await mkdtemp(join(tmpdir(), 'boramsol-sender-'));
    closers.push(() => rm(folder, { recursive: true, force: true }));
    await writeFile(join(folder, 'log.csv'), HEADER + rows(0, 3));
    const answers = {
      500: (res) => { res.writeHead(500); res.end('{"error":"oops"}'); },
      junk: (res) => { res.writeHead(201, { 'Content-Type': 'application/json' }); res.end('[{"id":'); },
      huge: (res) => { res.writeHead(201); res.end(`[${' '.repeat(2 << 20)}]`); },
    };
    for (const [name, answer] of Object.entries(answers)) {
      const url = await serve((req, res) => { req.resume(); req.on('end', () => answer(res)); });
      const said = await check('send', url, 'tablet-1', 'pw', 'tablet-1', 'p1', join(folder, 'log.csv'),
        join(folder, `${name}.checkpoint`));
      assert.deepEqual(said, { failure: 'SERVER_ERROR', stored: '0', checkpoint: '0', refused: '0' }, name);
      await assert.rejects(access(join(folder, `${name}.checkpoint`)), `${name}: no checkpoint written`);
    }
  });

  test('a server that never answers times out, and stopping the sender does not wait for it', async () => {
    const held = new Set();
    const silent = createNetServer((socket) => { held.add(socket); socket.on('error', () => {}); });
    const port = await listen(silent);
    closers.push(() => new Promise((resolve) => { for (const s of held) s.destroy(); silent.close(resolve); }));
    const url = `http://127.0.0.1:${port}/family`;
    assert.deepEqual(await check('get', url, '/', '500'), { failure: 'TIMEOUT', status: '0' });
    const stopped = await check('stop', url, '/', '300');
    assert.equal(stopped.failure, 'CANCELLED');
    // The request's own timeout is a minute: stopping ends it long before.
    assert.ok(Number(stopped.stop_ms) < 5000, `stopping took ${stopped.stop_ms} ms`);
  });

  test('a certificate that is not valid for the server is refused', async () => {
    const folder = await mkdtemp(join(tmpdir(), 'boramsol-cert-'));
    closers.push(() => rm(folder, { recursive: true, force: true }));
    await run('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=localhost', '-days', '1',
      '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem')]);
    const server = createHttpsServer({
      key: await readFile(join(folder, 'key.pem')), cert: await readFile(join(folder, 'cert.pem')),
    }, (req, res) => { res.writeHead(200); res.end('{}'); });
    server.on('tlsClientError', () => {});
    const port = await listen(server);
    closers.push(() => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }));
    assert.deepEqual(await check('get', `https://localhost:${port}/family`, '/', '5000'),
      { failure: 'CERTIFICATE', status: '0' });
  });
});
