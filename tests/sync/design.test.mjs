// SPDX-License-Identifier: Apache-2.0
// The design document (web/sync/design.js) in a family's database on a test server:
// devices add their rows once, never change or delete them, keep their own device
// document, and the summary per player adds up. The documents are the C++ code's
// (fixture/documents.json, checked against it by the native suite).

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { DESIGN_ID, DEVICE_ROLE } from '../../web/sync/design.js';
import { TestServer } from './test_server.mjs';

const fixture = JSON.parse(await readFile(new URL('./fixture/documents.json', import.meta.url), 'utf8'));
const DB = '/family';
const admin = { name: 'admin', password: 'admin-pw' };
const tablet1 = { name: 'tablet-1', password: 'pw-1' };
const tablet2 = { name: 'tablet-2', password: 'pw-2' };
const visitor = { name: 'visitor', password: 'pw-v' };
const rowsOf = (device) => fixture.rows.filter((r) => r.device === device);
const deviceDoc = (device) => structuredClone(fixture.devices.find((d) => d.device === device));

let server;

async function send(user, docs) {
  return server.request('POST', `${DB}/_bulk_docs`, { user, body: { new_edits: false, docs } });
}

// Every row document the database holds, as the admin sees it.
async function storedRows() {
  const all = await server.request('GET', `${DB}/_all_docs?include_docs=true&startkey="row:"&endkey="row:\ufff0"`,
    { user: admin });
  assert.equal(all.status, 200);
  return all.body.rows.map((r) => r.doc);
}

// Refused as a whole, or each of its documents refused.
function refused(r) {
  if (r.status === 401 || r.status === 403) return true;
  return Array.isArray(r.body) && r.body.length > 0 &&
    r.body.every((x) => x.error === 'forbidden' || x.error === 'unauthorized');
}

function withoutServerFields(doc) {
  const copy = { ...doc };
  delete copy._revisions;
  return copy;
}

describe('the family database with the design document', () => {
  before(async () => {
    server = await TestServer.create();
    let r = await server.request('PUT', `/_config/admins/${admin.name}`, { body: admin.password });
    assert.equal(r.status, 200, JSON.stringify(r.body));
    for (const [user, roles] of [[tablet1, [DEVICE_ROLE]], [tablet2, [DEVICE_ROLE]], [visitor, []]]) {
      r = await server.request('PUT', `/_users/org.couchdb.user:${user.name}`, {
        user: admin, body: { name: user.name, password: user.password, roles, type: 'user' },
      });
      assert.equal(r.status, 201, JSON.stringify(r.body));
    }
    await server.setUpFamilyDatabase(DB, admin);
  });

  after(async () => {
    await server?.remove();
  });

  test('only the database\'s devices and admins get in, and only admins write the design document', async () => {
    assert.equal((await server.request('GET', DB)).status, 401, 'no account');
    assert.equal((await server.request('GET', DB, { user: { ...tablet1, password: 'wrong' } })).status, 401,
      'a wrong password');
    assert.equal((await server.request('GET', DB, { user: visitor })).status, 401, 'an account that is no device');
    assert.equal((await server.request('GET', DB, { user: tablet1 })).status, 200);
    const design = await server.request('PUT', `${DB}/_design/other`, { user: tablet1, body: { views: {} } });
    assert.ok(refused(design), `a device writing a design document: ${design.status}`);
    const visitorRow = await send(visitor, rowsOf('tablet-1').slice(0, 1));
    assert.ok(refused(visitorRow), `an account that is no device: ${JSON.stringify(visitorRow.body)}`);
    assert.equal((await storedRows()).length, 0);
  });

  test('each device adds its rows; the same rows again, also after the server restarted, make no second document', async () => {
    for (const [user, device] of [[tablet1, 'tablet-1'], [tablet2, 'tablet-2']]) {
      const r = await send(user, rowsOf(device));
      assert.equal(r.status, 201, JSON.stringify(r.body));
      assert.deepEqual(r.body.filter((x) => x.error), [], `${device}'s rows refused`);
    }
    const first = await storedRows();
    assert.equal(first.length, fixture.rows.length);
    // Two games left in the same second with the same counts are two documents.
    assert.equal(first.filter((d) => d.device === 'tablet-1' && d.player === 'p1' && d.ordinal === 1).length, 1);

    const again = await send(tablet1, rowsOf('tablet-1'));
    assert.deepEqual(again.body.filter((x) => x.error), [], 'the same rows again are no change');
    await server.restart();
    const restored = await send(tablet1, rowsOf('tablet-1'));
    assert.deepEqual(restored.body.filter((x) => x.error), [], 'a restored log sent after a restart');
    const later = await storedRows();
    assert.equal(later.length, fixture.rows.length);
    for (const doc of later) {
      assert.match(doc._rev, /^1-[0-9a-f]{32}$/, `${doc._id} has one revision`);
      const sent = fixture.rows.find((r) => r._id === doc._id);
      assert.deepEqual(withoutServerFields(doc), sent);
    }
  });

  test('a device never changes or deletes a row, nor writes one that is not what it says', async () => {
    const row = rowsOf('tablet-1')[0];
    const changed = { ...row, score: 4, correct_actions: 4 };
    const cases = [
      ['a change as a new revision', () => server.request('PUT', `${DB}/${encodeURIComponent(row._id)}`,
        { user: tablet1, body: changed })],
      ['a deletion', () => server.request('DELETE', `${DB}/${encodeURIComponent(row._id)}?rev=${row._rev}`,
        { user: tablet1 })],
      ['a rival first revision', () => send(tablet1, [{ ...changed, _rev: '1-0123456789abcdef0123456789abcdef' }])],
      ['a later revision on top', () => send(tablet1, [{ ...changed, _rev: '2-aa',
        _revisions: { start: 2, ids: ['aa', row._rev.slice(2)] } }])],
      ['the same revision with other columns', () => send(tablet1, [changed])],
      ['another device\'s row written by this one', () => send(tablet1, [rowsOf('tablet-2')[1]])],
      ['a new row whose columns are not its line', () => send(tablet1, [{ ...row, _id: row._id.replace(/.$/, 'x') }])],
      ['a new row whose id is no hash of it', () => {
        const line = row.row.replace(/,3,1,0,0,3$/, ',2,2,0,0,2');
        return send(tablet1, [{ ...row, row: line, correct_actions: 2, wrong_actions: 2, score: 2 }]);
      }],
      ['a new row written as a new edit, not as its one revision', () => {
        const { _rev, ...bare } = fixture.spare;
        return server.request('POST', `${DB}/_bulk_docs`, { user: tablet1, body: { docs: [bare] } });
      }],
      ['a new row as another first revision than its own', () => send(tablet1, [{ ...fixture.spare,
        _rev: '1-0123456789abcdef0123456789abcdef' }])],
    ];
    for (const [what, attempt] of cases) {
      const r = await attempt();
      assert.ok(refused(r), `${what}: ${r.status} ${JSON.stringify(r.body)}`);
    }
    const revs = await server.request('GET', `${DB}/${encodeURIComponent(row._id)}?open_revs=all`, { user: admin });
    assert.deepEqual(revs.body.map((x) => withoutServerFields(x.ok)), [row], 'the row as it was sent, alone');
    assert.equal((await storedRows()).length, fixture.rows.length);
    // The same new row as its one revision is taken: what was refused was only the way.
    const spare = await send(tablet1, [fixture.spare]);
    assert.deepEqual(spare.body, []);
    assert.equal((await storedRows()).length, fixture.rows.length + 1);
  });

  test('a device writes its own device document, and nothing of another device\'s', async () => {
    const mine = deviceDoc('tablet-1');
    let r = await server.request('PUT', `${DB}/device:tablet-1`, { user: tablet1, body: mine });
    assert.equal(r.status, 201, JSON.stringify(r.body));
    r = await server.request('PUT', `${DB}/device:tablet-1`, {
      user: tablet1, body: { ...mine, _rev: r.body.rev, last_sent: '2026-12-21T08:30:00' },
    });
    assert.equal(r.status, 201, `an update of its own: ${JSON.stringify(r.body)}`);
    const rev = r.body.rev;
    const refused = [
      ['another device\'s document', tablet2, 'PUT', 'device:tablet-1', { ...mine, _rev: rev }],
      ['its own naming another device', tablet2, 'PUT', 'device:tablet-2', { ...deviceDoc('tablet-2'), device: 'tablet-1' }],
      ['its own deleted', tablet1, 'DELETE', `device:tablet-1?rev=${rev}`, undefined],
      ['players without names', tablet1, 'PUT', 'device:tablet-1', { ...mine, _rev: rev, players: [{ id: 'p1' }] }],
      ['a document of another kind', tablet1, 'PUT', 'note', { type: 'note', device: 'tablet-1' }],
    ];
    for (const [what, user, method, path, body] of refused) {
      r = await server.request(method, `${DB}/${path}`, { user, body });
      assert.equal(r.status, 403, `${what}: ${JSON.stringify(r.body)}`);
    }
    r = await server.request('GET', `${DB}/device:tablet-1`, { user: tablet2 });
    assert.equal(r.body.last_sent, '2026-12-21T08:30:00');
    assert.deepEqual(r.body.players, mine.players);
  });

  test('the view sums each player\'s games, time, furthest level and last game, and each day\'s', async () => {
    let r = await server.request('GET', `${DB}/${DESIGN_ID}/_view/player_days?group_level=2`, { user: tablet1 });
    assert.equal(r.status, 200, JSON.stringify(r.body));
    assert.deepEqual(r.body.rows, [
      // two games of 30 s on the 18th, the whole game of 40 min on the 19th, 3 min on the 21st
      { key: ['tablet-1', 'p1'], value: [4, 2640, 20, '2026-12-21T08:03:00'] },
      { key: ['tablet-1', 'p2'], value: [1, 310, 3, '2026-12-18T11:05:10'] },
      // a game whose clock was set back counts no time
      { key: ['tablet-2', 'p1'], value: [2, 600, 5, '2026-12-20T16:10:00'] },
    ]);
    r = await server.request('GET',
      `${DB}/${DESIGN_ID}/_view/player_days?group_level=3&startkey=["tablet-1","p1"]&endkey=["tablet-1","p1",{}]`,
      { user: tablet1 });
    assert.deepEqual(r.body.rows, [
      { key: ['tablet-1', 'p1', '2026-12-18'], value: [2, 60, 1, '2026-12-18T10:01:30'] },
      { key: ['tablet-1', 'p1', '2026-12-19'], value: [1, 2400, 20, '2026-12-19T09:40:00'] },
      { key: ['tablet-1', 'p1', '2026-12-21'], value: [1, 180, 1, '2026-12-21T08:03:00'] },
    ]);
  });

  test('a row the family\'s admin removed is not brought back by the device', async () => {
    const row = rowsOf('tablet-2')[0];
    let r = await server.request('DELETE', `${DB}/${encodeURIComponent(row._id)}?rev=${row._rev}`, { user: admin });
    assert.equal(r.status, 200, JSON.stringify(r.body));
    // Sent again as its one revision, which the database has (under its deletion):
    // nothing changes.
    r = await send(tablet2, [row]);
    assert.equal(r.status, 201, JSON.stringify(r.body));
    assert.equal((await server.request('GET', `${DB}/${encodeURIComponent(row._id)}`, { user: admin })).status, 404);
    assert.equal((await storedRows()).length, fixture.rows.length + 1 - 1);
  });
});
