// SPDX-License-Identifier: Apache-2.0
// The design document of a family's or a care centre's Boramsol database
// (docs/sync.md): who may write what, and the summary per player for the
// caregiver's page. The functions run inside the database server, so they are
// plain ES5, self-contained, and reach nothing outside their arguments.
//
//   node web/sync/design.js > boramsol-design.json
//
// prints it as the JSON to put at /DATABASE/_design/boramsol.

import { pathToFileURL } from 'node:url';

export const DESIGN_ID = '_design/boramsol';
export const DEVICE_ROLE = 'boramsol-device';

// A device account (role "boramsol-device", its user name the device's id) adds the
// rows of its players, each exactly once and as its one revision, and keeps its own
// device document up to date. It never changes or deletes a row, never writes
// another device's documents, and writes nothing else. The database's admins may
// do anything (a family removing a person's record on request).
function validateDocUpdate(newDoc, oldDoc, userCtx, secObj) {
  var roles = userCtx.roles || [];
  if (roles.indexOf('_admin') !== -1) return;
  if (roles.indexOf('boramsol-device') === -1) {
    throw ({ unauthorized: 'Only a device connected to this database writes to it.' });
  }
  var me = userCtx.name;
  var id = String(newDoc._id);
  function refuse(why) { throw ({ forbidden: why }); }
  function isId(s) { return typeof s === 'string' && /^[A-Za-z0-9_-]{1,64}$/.test(s); }
  function isInteger(n) { return typeof n === 'number' && isFinite(n) && Math.floor(n) === n; }
  function isTime(s) { return typeof s === 'string' && /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/.test(s); }
  function isString(s, most) { return typeof s === 'string' && s.length > 0 && s.length <= most; }
  // What two revisions say, leaving out what the server adds.
  function sameContent(a, b) {
    var k;
    for (k in a) if (k.charAt(0) !== '_' && JSON.stringify(a[k]) !== JSON.stringify(b[k])) return false;
    for (k in b) if (k.charAt(0) !== '_' && !(k in a)) return false;
    return true;
  }
  // SHA-256 of a string's UTF-8, as 64 hex digits.
  function sha256(text) {
    var bytes = unescape(encodeURIComponent(text));
    var K = [0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2];
    var H = [0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19];
    var n = bytes.length, words = [], i, j;
    for (i = 0; i < n; i++) words[i >> 2] |= bytes.charCodeAt(i) << (24 - (i % 4) * 8);
    words[n >> 2] |= 0x80 << (24 - (n % 4) * 8);
    var total = (((n + 8) >> 6) + 1) * 16;
    for (i = 0; i < total; i++) words[i] = words[i] | 0;
    words[total - 1] = n * 8;  // rows are far shorter than 512 MiB
    function rotr(x, r) { return (x >>> r) | (x << (32 - r)); }
    var w = [];
    for (i = 0; i < total; i += 16) {
      var a = H[0], b = H[1], c = H[2], d = H[3], e = H[4], f = H[5], g = H[6], h = H[7];
      for (j = 0; j < 64; j++) {
        if (j < 16) {
          w[j] = words[i + j];
        } else {
          var s0 = rotr(w[j - 15], 7) ^ rotr(w[j - 15], 18) ^ (w[j - 15] >>> 3);
          var s1 = rotr(w[j - 2], 17) ^ rotr(w[j - 2], 19) ^ (w[j - 2] >>> 10);
          w[j] = (w[j - 16] + s0 + w[j - 7] + s1) | 0;
        }
        var t1 = (h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[j] + w[j]) | 0;
        var t2 = ((rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c))) | 0;
        h = g; g = f; f = e; e = (d + t1) | 0; d = c; c = b; b = a; a = (t1 + t2) | 0;
      }
      H[0] = (H[0] + a) | 0; H[1] = (H[1] + b) | 0; H[2] = (H[2] + c) | 0; H[3] = (H[3] + d) | 0;
      H[4] = (H[4] + e) | 0; H[5] = (H[5] + f) | 0; H[6] = (H[6] + g) | 0; H[7] = (H[7] + h) | 0;
    }
    var hex = '';
    for (i = 0; i < 8; i++) hex += ('0000000' + (H[i] >>> 0).toString(16)).slice(-8);
    return hex;
  }

  if (newDoc._deleted) refuse('A device never deletes anything: the record only grows.');

  if (id.indexOf('row:') === 0) {
    var hash = id.substring(4);
    var rev = '1-' + hash.substring(0, 32);
    if (newDoc.device !== me) refuse('A device writes only its own rows.');
    if (oldDoc && oldDoc._deleted) refuse('This row was removed by the database\'s administrator.');
    if (oldDoc) {
      // The same row sent again, as its one revision, is no change.
      if (newDoc._rev === oldDoc._rev && oldDoc._rev === rev && sameContent(newDoc, oldDoc)) return;
      refuse('A row once sent is never changed.');
    }
    var revs = newDoc._revisions;
    var revOk = newDoc._rev === rev || (newDoc._rev === undefined && revs && revs.start === 1 &&
      revs.ids && revs.ids.length === 1 && '1-' + revs.ids[0] === rev);
    if (!revOk) refuse('A row is written only as its one revision, ' + rev + '.');
    if (newDoc.type !== 'row') refuse('A row document has the type "row".');
    if (!isId(newDoc.player)) refuse('A row names its player by an id.');
    if (!isInteger(newDoc.ordinal) || newDoc.ordinal < 0) refuse('A row has its ordinal.');
    if (!isInteger(newDoc.level_reached) || newDoc.level_reached < 0) refuse('A row has the level it reached.');
    var row = newDoc.row;
    if (typeof row !== 'string' || row.length > 4096 || /["\r\n]/.test(row)) refuse('A row has its line.');
    if (!/^[0-9a-f]{64}$/.test(hash) ||
        sha256('boramsol-row\n' + me + '\n' + newDoc.player + '\n' + newDoc.ordinal + '\n' + row) !== hash) {
      refuse('A row\'s id is the hash of its device, player, ordinal and line.');
    }
    var columns = ['game', 'status', 'started_at', 'ended_at', 'duration_seconds', 'language',
      'levels_cleared', 'correct_actions', 'wrong_actions', 'hints_used', 'restarts', 'score'];
    var fields = row.split(',');
    if (fields.length !== columns.length) refuse('A row has ' + columns.length + ' columns.');
    for (var k = 0; k < columns.length; k++) {
      var value = newDoc[columns[k]];
      var number = k === 4 || k >= 6;
      if (number ? !(isInteger(value) && String(value) === fields[k]) : value !== fields[k]) {
        refuse('The column ' + columns[k] + ' is not the row\'s.');
      }
    }
    if (newDoc.status !== 'completed' && newDoc.status !== 'stopped') refuse('A row ends "completed" or "stopped".');
    if (!isTime(newDoc.started_at) || !isTime(newDoc.ended_at)) refuse('A row has its times.');
    return;
  }

  if (id.indexOf('device:') === 0) {
    if (id !== 'device:' + me || newDoc.device !== me) refuse('A device writes only its own device document.');
    if (newDoc.type !== 'device') refuse('A device document has the type "device".');
    var players = newDoc.players;
    if (!Array.isArray(players) || players.length > 500) refuse('A device lists its players.');
    for (var p = 0; p < players.length; p++) {
      var one = players[p];
      if (!one || !isId(one.id) || !isString(one.name, 256) || !/^[a-z_]{1,32}$/.test(one.symbol)) {
        refuse('A player has an id, a name and a symbol.');
      }
    }
    if (newDoc.last_sent !== null && !isTime(newDoc.last_sent)) refuse('A device says when it last sent.');
    return;
  }

  refuse('A device writes only its rows and its device document.');
}

// Per device, player and day (the day a game started): games, seconds played (a
// clock set back counts 0), the furthest level reached, the last time a game ended.
// Grouped at level 2, the same per device and player over all days.
function mapPlayerDays(doc) {
  if (doc.type === 'row' && typeof doc.started_at === 'string') {
    emit([doc.device, doc.player, doc.started_at.substring(0, 10)],
      [1, doc.duration_seconds > 0 ? doc.duration_seconds : 0, doc.level_reached, doc.ended_at]);
  }
}

function reducePlayerDays(keys, values, rereduce) {
  var games = 0, seconds = 0, furthest = 0, last = '';
  for (var i = 0; i < values.length; i++) {
    var v = values[i];
    games += v[0];
    seconds += v[1];
    if (v[2] > furthest) furthest = v[2];
    if (v[3] > last) last = v[3];
  }
  return [games, seconds, furthest, last];
}

export function designDocument() {
  return {
    _id: DESIGN_ID,
    language: 'javascript',
    validate_doc_update: validateDocUpdate.toString(),
    views: {
      player_days: { map: mapPlayerDays.toString(), reduce: reducePlayerDays.toString() },
    },
  };
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  process.stdout.write(JSON.stringify(designDocument(), null, 2) + '\n');
}
