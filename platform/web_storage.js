// SPDX-License-Identifier: Apache-2.0
// The browser build's storage of the practice log: the JavaScript half of
// platform/web_storage.cpp, linked into the game with --js-library (and minified
// with the rest of the game's JavaScript). The game calls the functions below.
//
// The practice log folder kept in IndexedDB, shared by every tab of the site, in
// the database that Emscripten's IDBFS used for this folder before (its one record
// per file is read as it is, so logs kept by earlier builds load as they are, and
// an earlier build's tab that is still open goes on writing it). What this build
// stores goes into records of their own after it (see `pass`): a save writes the
// rows it adds, not the whole file, and the file is assembled from the records at
// load, byte for byte. The tabs never overwrite one another: every save runs in one
// IndexedDB transaction, which the browser runs one at a time across all tabs, and
// the tab then goes on from what is stored, other tabs' rows included.
//
// Every save first leaves a copy of the rows not stored yet in localStorage,
// written at once ("boramsol-log-rows:TAB:PATH" = "SEQ\n" + those rows, one
// character per byte); the stored tabs record notes the last SEQ taken from each
// tab, so a copy is taken once, by its own tab or by any other that finds it left
// behind. Copies only ever hold rows not stored yet: after the site's data is
// cleared, an open tab stores only what it writes from then on.
//
// The game in play is kept beside the log (a journal, written after every answer):
// the save that stores the game's row removes it in the same transaction, and the
// journal of a tab that went away (it no longer holds its Web Lock; without Web Locks,
// its heartbeat stopped) becomes its row at the next pass of another tab, once; the
// real row of a tab that comes back after all replaces it. What a pass stores of the
// copies, the journals and the tab's own rows, and what the tabs' record says after,
// is the plan of session/log_plan (`planPass`); a stored record of rows is checked
// there too (`checkedParts`) and one that is not whole rows of this log set aside.
// Nothing is written to the database while the page is hidden (a write begun as the
// page goes into the back-forward cache can stay pending there and hold up every
// other page); the copy and the journal cover that time. A stored record or copy
// that does not read as this game's log is kept aside under a name of its own, and
// the menu says so once.
//
// When a save fails (storage full, the database deleted or closed, a newer build),
// the rows stay with the tab and its copy; the database is opened again after it
// was closed, and the save is tried again with the next game and when the page is
// shown, and on a timer with a growing wait; meanwhile the menu says that the log is
// not being kept. A first pass that does not end within a few seconds is given up
// (its transaction aborted, its results dropped) and begun again.
//
// The state lives on Module.boramsolLogStorage:
//   state  STATE.OPENING the database, READING it into the folder, KEPT,
//          NOT_KEPT (blocked, failed, given up): memory only; COPIES_ONLY: no IndexedDB
//          (missing, refused, never answering), kept in the copies in localStorage only.
//          Their numbers, the status bits, the log's columns and its file's suffix are
//          content/game_numbers.json's (`boramsolFacts`, a library the build makes).
//   busy   a save is running; again: one more was asked for meanwhile
//   saves  saves finished so far; passes: every finished read-and-merge
//   failures  saves failed since the last that worked; unstored: rows not stored
//   error  what the last pass that failed met (its transaction aborted, nothing of it written)
// A browser without IndexedDB, or one that refuses it, leaves the folder as a
// plain folder in memory.

mergeInto(LibraryManager.library, {
  boramsol_storage_begin_load__deps: ['$FS', '$boramsolFacts'],
  boramsol_storage_begin_load: function (folder) {
    // The store's states, as the game reads them (content/game_numbers.json).
    var STATE = { OPENING: boramsolFacts.STORAGE_OPENING, READING: boramsolFacts.STORAGE_READING,
                  KEPT: boramsolFacts.STORAGE_KEPT, NOT_KEPT: boramsolFacts.STORAGE_NOT_KEPT,
                  COPIES_ONLY: boramsolFacts.STORAGE_COPIES_ONLY };
    var DB_VERSION = 21;
    var FILES = 'FILE_DATA';
    var COPY = 'boramsol-log-copy:';
    var EARLIER_COPY = 'boramsol-log:';  // an earlier build's copy: the whole file
    var STORED = 'boramsol-log-stored';  // changed after every save, for the other tabs
    var FILE_MODE = 33206;               // a regular file, readable and writable
    var LEFT_BEHIND_MS = 1500;
    var FIRST_PASS_MS = 3000;            // a first pass that takes longer is begun afresh
    var FIRST_PASS_TRIES = 3;
    var ASIDE_COPY = 'boramsol-log-aside:';  // copies that did not read as a log, kept as they were
    var LOCK = 'boramsol-tab:';          // held by every open tab for as long as it lives
    var BEAT = 'boramsol-tab-beat:';     // every open tab's heartbeat: the time it last beat
    var BEAT_MS = _boramsol_log_beat_ms();  // how often it beats (session/log_plan judges by it)
    var LOCK_QUERY_MS = 2000;            // a lock query that does not answer by then: the heartbeats decide
    var RETRY_FIRST_MS = 1000;           // a failed save is tried again after this, then twice as long
    var RETRY_MAX_MS = 60000;
    var COMPACT_AFTER_MS = 5000;         // the records are merged this long after the first pass,
    var COMPACT_EVERY_MS = 24 * 3600 * 1000;  // at most once in this long, by any tab
    var CHECK_NOTED_BYTES = 65536;       // a record this long, once checked whole, is noted as checked
    var store = { state: STATE.NOT_KEPT, busy: false, again: false, saves: 0, passes: 0,
                  folder: UTF8ToString(folder), tab: '', seq: 0, known: {}, db: null,
                  unstored: false, failures: 0, reopens: 0, setAside: 0, journalsTaken: 0,
                  journal: null, held: null, ask: [], locksSilent: false, listening: false, tries: 0, wanted: false, judging: 0,
                  away: false, resume: false, live: [], opens: 0, watchdog: null,
                  replaced: 0, beatTimer: null, retryTimer: null, retryMs: 0, beating: false, storedSeq: 0 };
    // The clock every decision here is made by (the game's own clock).
    var now = function () { return Date.now(); };
    var ROWS_COPY = 'boramsol-log-rows:';  // this build's copies: the rows not stored yet
    // Outside the folder's keys ("FOLDER/..."): earlier builds never read them.
    var JOURNAL = store.folder + '#journal:';
    var ASIDE = store.folder + '#aside:';
    var ROWS = store.folder + '#rows:';
    var META = store.folder + '#tabs';
    store.view = {};
    store.generation = '';
    Module['boramsolLogStorage'] = store;
    try {
      var r = new Uint32Array(2);
      crypto.getRandomValues(r);
      store.tab = r[0].toString(36) + r[1].toString(36) + Date.now().toString(36);
    } catch (e) {
      store.tab = Math.random().toString(36).slice(2) + Date.now().toString(36);
    }
    var local = function () {
      try { return window.localStorage || null; } catch (e) { return null; }
    };
    // A file's bytes as a text of one character per byte, as localStorage keeps texts.
    var byteText = function (bytes) {
      var text = '';
      for (var i = 0; i < bytes.length; i += 8192) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      }
      return text;
    };
    var textBytes = function (text) {
      var out = new Uint8Array(text.length);
      for (var j = 0; j < text.length; j++) out[j] = text.charCodeAt(j) & 255;
      return out;
    };
    // Bytes to store: a view of part of a larger buffer (a file's last rows) is
    // stored with the whole buffer under it, so it is copied out first.
    var own = function (bytes) {
      return bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes : bytes.slice();
    };
    var bytesOf = function (contents) {
      if (contents instanceof Uint8Array) return contents;
      try { return new Uint8Array(contents || 0); } catch (e) { return new Uint8Array(0); }
    };
    var CR = '\r', LF = '\n';
    var HEADER_LINE = boramsolFacts.SESSION_LOG_COLUMNS.join(',');
    var TIME = '[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}';
    var ROW = new RegExp('^[a-z0-9_]+,[a-z]+,' + TIME + ',' + TIME + ',-?[0-9]+,[A-Za-z_-]+(,-?[0-9]+){6}' + CR + '?$');
    // Every line is the header or a row of a log (the last one may lack its line end).
    var readsAsLog = function (text) {
      var lines = text.split(String.fromCharCode(10));
      if (lines[lines.length - 1] === '') lines.pop();
      return lines.every(function (line) {
        return ROW.test(line) || (line.charAt(line.length - 1) === CR ? line.slice(0, -1) : line) === HEADER_LINE;
      });
    };
    // The first line of a file, with its line end.
    var headerOf = function (bytes) {
      for (var i = 0; i < bytes.length; i++) if (bytes[i] === 10) return bytes.subarray(0, i + 1);
      return new Uint8Array(0);
    };
    var joined = function (a, b) {
      var out = new Uint8Array(a.length + b.length);
      out.set(a);
      out.set(b, a.length);
      return out;
    };
    // The last `count` rows of `bytes` (a header line is not a row): a tab saves once
    // for every row its game writes, so the rows of its saves after save N are the
    // last (SEQ - N) rows of what it has not stored.
    var lastRows = function (bytes, count) {
      if (count <= 0) return new Uint8Array(0);
      var at = bytes.length;  // where the rows taken so far begin
      for (var found = 0; at > 0 && found < count; found++) {
        var start = at - 1;
        if (bytes[start] === 10) start--;  // the line's own line end
        while (start >= 0 && bytes[start] !== 10) start--;
        if (byteText(bytes.subarray(start + 1, at)).replace(/\r?\n$/, '') === HEADER_LINE) break;
        at = start + 1;
      }
      return bytes.subarray(at);
    };
    // The rows of `file` (its bytes now) that the storage does not have yet.
    var unstoredOf = function (file, bytes) {
      var known = store.known[file] || 0;
      return known <= bytes.length ? bytes.subarray(known) : new Uint8Array(0);
    };
    // Every transaction is known until it ends, so that a page going away can end them.
    var track = function (tx) {
      store.live.push(tx);
      var gone = function () {
        var i = store.live.indexOf(tx);
        if (i >= 0) store.live.splice(i, 1);
      };
      tx.addEventListener('complete', gone);
      tx.addEventListener('abort', gone);
      return tx;
    };
    var transaction = function (mode) {
      try { return track(store.db.transaction([FILES], mode, { durability: 'strict' })); }
      catch (e) { return track(store.db.transaction([FILES], mode)); }
    };
    // IndexedDB as promises. A request's result; a request issued in a continuation
    // of another's still runs in the same transaction (continuations run before the
    // browser lets a transaction with nothing pending commit).
    var result = function (request) {
      return new Promise(function (resolve, reject) {
        request.onsuccess = function () { resolve(request.result); };
        request.onerror = function () { reject(request.error || new Error('a request of the log failed')); };
      });
    };
    // A cursor's keys, each handed to `each`, until it has none left.
    var cursorKeys = function (request, each) {
      return new Promise(function (resolve, reject) {
        request.onsuccess = function () {
          var at = request.result;
          if (!at) { resolve(); return; }
          each(at);
          at.continue();
        };
        request.onerror = function () { reject(request.error || new Error('a read of the log failed')); };
      });
    };
    // A transaction's end: complete, or the error that aborted it.
    var ended = function (tx) {
      return new Promise(function (resolve, reject) {
        tx.addEventListener('complete', function () { resolve(); });
        tx.addEventListener('abort', function () { reject(tx.error || new Error('the transaction was aborted')); });
      });
    };
    // An error as the store reports it (store.error: the last one a pass met).
    var described = function (error) {
      if (!error) return 'unknown error';
      return error.name && error.message ? error.name + ': ' + error.message : String(error);
    };
    // The page's menu says whether the log is kept (boramsol_practice_log_status).
    var notify = function () {
      try { window.dispatchEvent(new Event('boramsol-log-status')); } catch (e) {}
    };
    var hidden = function () {
      if (store.away) return true;
      try { return document.visibilityState === 'hidden'; } catch (e) { return false; }
    };
    var inFolder = function (file) {
      var prefix = store.folder + '/';
      return file.indexOf(prefix) === 0 && file.length > prefix.length &&
             file.indexOf('/', prefix.length) < 0;
    };
    // The folder's files as the game has them now.
    var localFiles = function () {
      var files = {};
      try {
        FS.readdir(store.folder).forEach(function (name) {
          if (name === '.' || name === '..') return;
          var file = store.folder + '/' + name;
          if (FS.isFile(FS.stat(file).mode)) files[file] = FS.readFile(file);
        });
      } catch (e) {}
      return files;
    };
    // The stored file with the rows of `copy` it lacks (session/log_merge); known < 0:
    // not known how much of the copy came from the storage. Throws when it cannot.
    var merge = function (stored, copy, known) {
      var a = _malloc(stored.length + 1);
      var b = _malloc(copy.length + 1);
      var size = _malloc(4);
      try {
        if (!a || !b || !size) throw new Error('no memory for the merge');
        HEAPU8.set(stored, a);
        HEAPU8.set(copy, b);
        var at = _boramsol_merge_log(a, stored.length, b, copy.length, known, size);
        if (!at) throw new Error('the merge failed');
        var out = HEAPU8.slice(at, at + HEAPU32[size >> 2]);
        _free(at);
        return out;
      } finally {
        _free(a); _free(b); _free(size);
      }
    };
    // `files`: the folder's files as localFiles() gives them, when the caller has them.
    // Only the rows not stored yet ("SEQ" and those rows): a copy never brings back
    // what the storage lost or was told to forget.
    var writeCopies = function (files) {
      var ls = local();
      if (!ls) return;
      files = files || localFiles();
      Object.keys(files).forEach(function (file) {
        var rows = unstoredOf(file, files[file]);
        try {
          if (rows.length) ls.setItem(ROWS_COPY + store.tab + ':' + file, store.seq + LF + byteText(rows));
          else ls.removeItem(ROWS_COPY + store.tab + ':' + file);
          store.copyFailed = false;
        } catch (e) { store.copyFailed = true; }
      });
    };
    var removeCopies = function (taken) {
      var ls = local();
      if (!ls) return;
      taken.forEach(function (entry) {
        try { if (ls.getItem(entry[0]) === entry[1]) ls.removeItem(entry[0]); } catch (e) {}
      });
    };
    // The copies other tabs left in localStorage: [key, value, tab, file, copy, rows];
    // rows: a copy of this build (only rows not stored); copy is null for a value that
    // does not read as a copy.
    var otherCopies = function () {
      var found = [];
      var ls = local();
      if (!ls) return found;
      var keys = [];
      try { for (var k = 0; k < ls.length; k++) keys.push(ls.key(k)); } catch (e) { return found; }
      keys.forEach(function (key) {
        if (!key) return;
        var value = null;
        try { value = ls.getItem(key); } catch (e) { return; }
        if (value === null) return;
        var prefix = key.indexOf(ROWS_COPY) === 0 ? ROWS_COPY : key.indexOf(COPY) === 0 ? COPY : null;
        if (prefix) {
          var rest = key.substring(prefix.length);
          var colon = rest.indexOf(':');
          if (colon < 1) return;
          var tab = rest.substring(0, colon);
          var file = rest.substring(colon + 1);
          if (tab === store.tab || !inFolder(file)) return;
          var rows = prefix === ROWS_COPY;
          var copy = rows ? readRows(value) : readCopy(value);
          // Taken in only when every line reads as this game's log.
          if (copy && !readsAsLog(byteText(copy.known > 0 ? copy.bytes.subarray(Math.min(copy.known, copy.bytes.length)) : copy.bytes))) copy = null;
          found.push([key, value, tab, file, copy, rows]);
        } else if (key.indexOf(EARLIER_COPY) === 0) {
          var whole = key.substring(EARLIER_COPY.length);
          if (!inFolder(whole)) return;
          var bytes = textBytes(value);
          found.push([key, value, '', whole, readsAsLog(value) ? { seq: 0, known: -1, bytes: bytes } : null, false]);
        }
      });
      return found;
    };
    // An earlier build's copy: "SEQ KNOWN", a line feed, then the whole file.
    var readCopy = function (value) {
      var end = value.indexOf(String.fromCharCode(10));
      var head = end > 0 ? value.substring(0, end).split(' ') : [];
      var number = function (text) {
        return /^[0-9]+$/.test(text) ? Number(text) : NaN;
      };
      if (head.length !== 2) return null;
      var seq = number(head[0]), known = number(head[1]);
      if (!(seq >= 0 && known >= 0)) return null;
      return { seq: seq, known: known, bytes: textBytes(value.substring(end + 1)) };
    };
    // This build's copy: "SEQ", a line feed, then the rows not stored yet.
    var readRows = function (value) {
      var end = value.indexOf(String.fromCharCode(10));
      if (end < 1 || !/^[0-9]+$/.test(value.substring(0, end))) return null;
      return { seq: Number(value.substring(0, end)), known: 0, bytes: textBytes(value.substring(end + 1)) };
    };
    // Renames a copy that does not read as a log (a key of its own, never overwritten).
    var setCopyAside = function (key, value) {
      var ls = local();
      if (!ls) return;
      try {
        var target = ASIDE_COPY + key;
        for (var n = 1; ls.getItem(target) !== null; n++) target = ASIDE_COPY + n + ':' + key;
        ls.setItem(target, value);
        ls.removeItem(key);
        store.setAside++;
      } catch (e) {}
    };
    var newRecord = function () {
      return { timestamp: new Date(), mode: FILE_MODE, contents: new Uint8Array(0), tabs: {} };
    };
    // Names in the plan's texts are single words.
    var word = function (text) {
      return encodeURIComponent(text).replace(/[*\-.!~'()]/g, function (c) {
        return '%' + c.charCodeAt(0).toString(16).toUpperCase();
      });
    };
    var unword = function (w) { try { return decodeURIComponent(w); } catch (e) { return w; } };
    var wholeNumber = function (n) { return typeof n === 'number' && n >= 0 && n < 1e17 && Math.floor(n) === n; };
    var lockQuery = function () {
      try { return !store.locksSilent && !!(navigator.locks && navigator.locks.query); } catch (e) { return false; }
    };
    // The plan of one pass (session/log_plan): the snapshot as its text in, the plan out.
    // `usable`: [{ journal, usable }]; rowCopies: this build's copies as otherCopies() has them.
    var planPass = function (tabs, usable, rowCopies, seq) {
      var ls = local();
      var lines = ['now ' + Math.max(0, Math.floor(now())),
                   'me ' + word(store.tab) + ' ' + seq + ' ' + store.storedSeq + ' ' + (store.beating ? 1 : 0)];
      var held = store.held;
      store.held = null;  // a lock answer is good for the pass that follows it
      lines.push('locks ' + (held ? 'held' : lockQuery() ? 'unasked' : 'none'));
      (held || []).forEach(function (tab) { if (tab) lines.push('held ' + word(tab)); });
      var named = {};
      Object.keys(tabs).forEach(function (tab) {
        var n = tabs[tab];
        if (!tab || !n || typeof n !== 'object' || !wholeNumber(n.seq)) return;
        named[tab] = true;
        var partial = typeof n.partial === 'string' && n.partial ? word(n.partial) : '-';
        lines.push('note ' + word(tab) + ' ' + n.seq + ' ' + (wholeNumber(n.at) ? n.at : 0) + ' ' + (n.beats ? 1 : 0) + ' ' + partial);
      });
      usable.forEach(function (u) {
        var j = u.journal;
        named[j.tab] = true;
        lines.push('journal ' + word(j.tab) + ' ' + (wholeNumber(j.seq) ? j.seq : 0) + ' ' + (wholeNumber(j.at) ? j.at : 0) + ' ' +
                   (j.beats ? 1 : 0) + ' ' + (u.usable ? 1 : 0));
      });
      rowCopies.forEach(function (c) {
        named[c[2]] = true;
        lines.push('copy ' + word(c[2]) + ' ' + Math.min(c[4].seq, 1e16));
      });
      Object.keys(named).forEach(function (tab) {
        var beat = null;
        try { beat = ls ? ls.getItem(BEAT + tab) : null; } catch (e) { beat = null; }
        if (beat !== null && /^[0-9]{1,16}$/.test(beat)) lines.push('beat ' + word(tab) + ' ' + beat);
      });
      var text = lines.join(LF) + LF;
      var at = _malloc(text.length + 1);
      if (!at) throw new Error('no memory for the plan');
      var answer = 0;
      try {
        for (var i = 0; i < text.length; i++) HEAPU8[at + i] = text.charCodeAt(i) & 255;
        answer = _boramsol_plan_log_pass(at, text.length);
      } finally { _free(at); }
      if (!answer) throw new Error('the plan could not be made');
      var out = UTF8ToString(answer);
      _free(answer);
      var plan = { journals: [], copies: [], mine: { kind: 'none' }, notes: {}, ask: [], rewritten: false };
      out.split(LF).forEach(function (line) {
        var w = line.split(' ');
        var rows = function () {
          return { kind: w[1], last: w[1] === 'last' ? Number(w[2]) : 0, replace: w[w.length - 1] === 'replace' };
        };
        if (w[0] === 'journal') plan.journals.push(w[1]);
        else if (w[0] === 'copy') plan.copies.push(rows());
        else if (w[0] === 'mine') plan.mine = rows();
        else if (w[0] === 'note') {
          plan.notes[unword(w[1])] = { seq: Number(w[2]), at: Number(w[3]), beats: w[4] === '1',
                                       partial: w[5] === '-' ? '' : w[5] === '*' ? '*' : unword(w[5]) };
        } else if (w[0] === 'ask') plan.ask.push(unword(w[1]));
        else if (w[0] === 'rewritten') plan.rewritten = w[1] === '1';
      });
      return plan;
    };
    var rowsBy = function (which, bytes) {
      if (!which || which.kind === 'none') return new Uint8Array(0);
      return which.kind === 'last' ? lastRows(bytes, which.last) : bytes;
    };
    var pad = function (n) {
      var text = String(n);
      while (text.length < 12) text = '0' + text;
      return text;
    };
    var rowsRange = function (file, after) {
      var prefix = ROWS + file + ':';
      return after ? IDBKeyRange.bound(after, prefix + String.fromCharCode(0xffff), true)
                   : IDBKeyRange.bound(prefix, prefix + String.fromCharCode(0xffff));
    };
    var numberOf = function (key) {
      return key ? Number(key.substring(key.lastIndexOf(':') + 1)) : 0;
    };
    // A stored file as an earlier build kept it (the whole file in one record), read
    // as it is, or null for a record this game cannot read.
    var readBase = function (value) {
      if (!value || typeof value !== 'object' || typeof value.mode !== 'number' || !FS.isFile(value.mode)) return null;
      var c = value.contents;
      if (!(c instanceof Uint8Array || c instanceof ArrayBuffer || Array.isArray(c))) return null;
      value.contents = bytesOf(c);
      // A file whose last row lost its line end gets one, so that no row is glued to it.
      var n = value.contents.length;
      if (n && value.contents[n - 1] !== 10) value.contents = joined(value.contents, textBytes(value.contents[n - 1] === 13 ? LF : CR + LF));
      if (!value.tabs || typeof value.tabs !== 'object') value.tabs = {};
      return value;
    };
    // The stored records of rows as the file takes them in (session/log_plan checks
    // them): parts [[key, bytes]], and aside [[key, value]], those that are not whole
    // rows of this log. `length`: the file's bytes before them (a header line is kept
    // only at its start; a last row without its line end gets one). `notes`: the
    // tabs' record's note of the long records checked whole before, by key and length
    // (`checkedNotes`): such a record has only its first and last lines checked again,
    // so that a start does not read a merged log row by row every time; a long record
    // checked whole here is noted in it (the result's `noted` says so).
    var checkedParts = function (keys, values, length, notes) {
      var parts = [], aside = [], candidates = [], noted = false;
      keys.forEach(function (key, i) {
        var v = values[i];
        var rows = v && typeof v === 'object' ? v.rows : null;
        if (!(rows instanceof Uint8Array || rows instanceof ArrayBuffer)) { aside.push([key, v]); return; }
        candidates.push([key, bytesOf(rows), v]);
      });
      var whole = [], ends = [];
      candidates.forEach(function (c) {
        if (notes && c[1].length >= CHECK_NOTED_BYTES && notes[c[0]] === c[1].length) ends.push(c);
        else whole.push(c);
      });
      var kinds = {};
      var wholeKinds = checkRecords(whole.map(function (c) { return c[1]; }));
      whole.forEach(function (c, i) {
        kinds[c[0]] = wholeKinds[i];
        if (notes && (wholeKinds[i] & 1) && c[1].length >= CHECK_NOTED_BYTES && notes[c[0]] !== c[1].length) {
          notes[c[0]] = c[1].length;
          noted = true;
        }
      });
      var endKinds = checkRecords([].concat.apply([], ends.map(function (c) { return endLines(c[1]); })));
      ends.forEach(function (c, i) {
        var first = endKinds[2 * i], last = endKinds[2 * i + 1];
        kinds[c[0]] = (first & last & 1) | (first & 2) | (c[1][c[1].length - 1] !== 10 ? 4 : 0);
      });
      var placed = joinRecords(length, candidates.map(function (c) { return c[1]; }),
                               candidates.map(function (c) { return kinds[c[0]]; }));
      candidates.forEach(function (c, i) {
        if (!placed[i]) { aside.push([c[0], c[2]]); if (notes) delete notes[c[0]]; return; }
        parts.push([c[0], placed[i]]);
      });
      return { parts: parts, aside: aside, noted: noted };
    };
    // How records of rows make up the file after its first `before` bytes (the rule is
    // session/log_plan's): each one's bytes as the file takes them, or null for one left
    // out. `kinds`: their checks as checkRecords gives them.
    var joinRecords = function (before, list, kinds) {
      var n = list.length;
      var sizes = _malloc(4 * n + 4), heads = _malloc(4 * n + 4), checks = _malloc(n + 1);
      var from = _malloc(4 * n + 4), out = _malloc(n + 1);
      try {
        if (!sizes || !heads || !checks || !from || !out) throw new Error('no memory to join the records');
        list.forEach(function (b, i) {
          HEAPU32[(sizes >> 2) + i] = b.length;
          HEAPU8[checks + i] = kinds[i] | (b.length && b[b.length - 1] === 13 ? 8 : 0);
          HEAPU32[(heads >> 2) + i] = kinds[i] & 2 ? headerOf(b).length : 0;
        });
        _boramsol_join_log_records(before, sizes, checks, heads, n, from, out);
        return list.map(function (b, i) {
          var joinedAs = HEAPU8[out + i];
          if (joinedAs === 0xff) throw new Error('the records could not be joined');
          if (!(joinedAs & 1)) return null;
          var at = HEAPU32[(from >> 2) + i];
          var bytes = at ? b.subarray(at) : b;
          return joinedAs & 2 ? joined(bytes, textBytes(CR + LF)) : joinedAs & 4 ? joined(bytes, textBytes(LF)) : bytes;
        });
      } finally { _free(sizes); _free(heads); _free(checks); _free(from); _free(out); }
    };
    // A record's first line and its last line (with their line ends).
    var endLines = function (bytes) {
      var first = headerOf(bytes);
      var end = bytes.length - 1;
      if (end >= 0 && bytes[end] === 10) end--;
      while (end >= 0 && bytes[end] !== 10) end--;
      return [first.length ? first : bytes, bytes.subarray(end + 1)];
    };
    // The tabs' record's note of the long records checked whole (key: length), as
    // checkedParts reads and adds to it; made anew when it is not one.
    var checkedNotes = function (meta) {
      if (!meta) return null;
      var notes = meta.checked;
      if (!notes || typeof notes !== 'object' || Array.isArray(notes)) notes = meta.checked = {};
      return notes;
    };
    var checkRecords = function (list) {
      var total = 0;
      list.forEach(function (b) { total += b.length; });
      var at = _malloc(total + 1), sizes = _malloc(4 * list.length + 4), out = _malloc(list.length + 1);
      try {
        if (!at || !sizes || !out) throw new Error('no memory to check the records');
        var p = at;
        list.forEach(function (b, i) { HEAPU8.set(b, p); p += b.length; HEAPU32[(sizes >> 2) + i] = b.length; });
        _boramsol_check_log_records(at, sizes, list.length, out);
        return HEAPU8.slice(out, out + list.length);
      } finally { _free(at); _free(sizes); _free(out); }
    };
    var concatenated = function (pieces) {
      var out = new Uint8Array(pieces.reduce(function (n, p) { return n + p.length; }, 0));
      var at = 0;
      pieces.forEach(function (p) { out.set(p, at); at += p.length; });
      return out;
    };
    // What the tabs' record says of the whole file this build last put in the base
    // record for an earlier build to read: its stamp, its length, that build's notes.
    var mirrorNote = function (meta, file) {
      var note = meta && meta.mirror && typeof meta.mirror === 'object' ? meta.mirror[file] : null;
      if (!note || typeof note !== 'object' || !wholeNumber(note.stamp) || !wholeNumber(note.length)) return null;
      if (!note.tabs || typeof note.tabs !== 'object') note.tabs = {};
      return note;
    };
    var newGeneration = function () {
      return Date.now().toString(36) + Math.random().toString(36).slice(2);
    };

    // The log is kept as the file an earlier build stored, whole, in its one record
    // (the base, read as it is and rewritten only for an earlier build's copies), and
    // after it the rows stored since, each save's rows in a record of their own
    // ("FOLDER#rows:FILE:NUMBER", in the order they were stored): a save writes only
    // what it adds. The file is the base followed by those records, byte for byte.
    // "FOLDER#tabs" notes which saves of each tab are in (a tab's copy is taken once)
    // and a generation that changes when the storage starts afresh; the games in play
    // are "FOLDER#journal:TAB". None of these keys is in the range an earlier build
    // reads, so a tab of an earlier build that is still open goes on as before.
    //
    // One pass: in one transaction, every stored file of the folder gets the rows this
    // tab wrote since it last read it, those of copies other tabs left behind and the
    // games in play of tabs that went away (their journals); then the tab goes on from
    // what is stored. done(true) after the transaction is complete, done(false) when
    // it failed. `files`: the folder's files as localFiles() gives them, when the
    // caller read them just now.
    var pass = function (done, files) {
      var seq = store.seq;
      var db = store.db;
      var mine = files || localFiles();
      var finished = false;
      var met = null;  // the first error the pass met
      var end = function (ok) {
        if (finished) return;
        finished = true;
        if (!ok) store.error = described(met);
        done(ok);
      };
      var copies = otherCopies();
      var taken = [];
      // Per file: { whole: read from the start, base: its record or null, parts:
      // [[key, bytes]] read (all when whole, else those after the tab's last),
      // added: [[key, bytes]] this pass stores, next: the next record's number }.
      var state = {};
      var meta = null;
      var journals = [];
      var stamps = {};
      var metaChanged = false;
      var baseChanged = {};
      var partials = {};       // the records of taken journals whose real rows may come now
      var rewritten = false;   // a taken journal's row was replaced: every tab reads the file anew
      // The whole file for an earlier build is written from the second pass on: a
      // tab's first pass stays as short as it can be (it is given up after a few
      // seconds), and an earlier build's log is taken over with it, in one transaction.
      var mirroring = store.passes > 0;
      var tx = null;
      // A pass that meets an error is aborted: nothing of it is written (a promise's
      // continuation that throws does not abort the transaction by itself).
      var fail = function (error) {
        if (!met) met = error;
        try { tx.abort(); } catch (e) {}
      };
      try {
        tx = transaction('readwrite');
      } catch (e) {
        met = e;
        end(false);
        return;
      }
      var over = ended(tx);
      try {
        var files = tx.objectStore(FILES);
        // A read whose result `then` takes in.
        var ask = function (request, then) {
          return result(request).then(then);
        };
        var fileState = function (file) {
          return state[file] || (state[file] = { whole: false, base: null, parts: [], added: [], next: 1 });
        };
        // First: the generation and the tabs, the bases' stamps and the journals.
        var firstReads = [
          ask(files.get(META), function (value) {
            meta = value && typeof value === 'object' && typeof value.generation === 'string' && value.tabs &&
                   typeof value.tabs === 'object' ? value : null;
          }),
          // The stamps of the stored whole files, without their bytes (a file changed
          // by an earlier build's tab is read again).
          cursorKeys(files.index('timestamp').openKeyCursor(), function (at) {
            if (typeof at.primaryKey === 'string' && inFolder(at.primaryKey) && at.key instanceof Date) {
              stamps[at.primaryKey] = at.key.getTime();
            }
          }),
          ask(files.getAll(IDBKeyRange.bound(JOURNAL, JOURNAL + String.fromCharCode(0xffff))), function (values) {
            journals = values || [];
          }),
          // Every stored whole file, by its key alone (one without a stamp included).
          result(files.getAllKeys(IDBKeyRange.bound(store.folder + '/', store.folder + '/' + String.fromCharCode(0xffff))))
        ];
        // Then what those say is to be read: the files' records (and bases), the rows
        // of taken journals that may be replaced now.
        var secondRead = function (got) {
          (got[3] || []).forEach(function (key) {
            if (typeof key === 'string' && inFolder(key) && stamps[key] === undefined) stamps[key] = -1;
          });
          var reads = [];
          if (!meta) {
            meta = { generation: newGeneration(), tabs: {} };
            metaChanged = true;
          }
          var fresh = meta.generation !== store.generation;
          var names = {};
          Object.keys(stamps).forEach(function (f) { names[f] = true; });
          if (!meta.files || typeof meta.files !== 'object') meta.files = {};
          Object.keys(meta.files).forEach(function (f) { if (inFolder(f)) names[f] = true; });
          Object.keys(mine).forEach(function (f) { names[f] = true; });
          Object.keys(store.view).forEach(function (f) { names[f] = true; });
          copies.forEach(function (c) { if (c[4]) names[c[3]] = true; });
          journals.forEach(function (j) { if (j && typeof j.file === 'string' && inFolder(j.file)) names[j.file] = true; });
          Object.keys(meta.tabs).forEach(function (tab) {
            var seen = meta.tabs[tab];
            if (!seen || typeof seen.partial !== 'string') return;
            if (tab !== store.tab && !copies.some(function (c) { return c[2] === tab; })) return;
            reads.push(ask(files.get(seen.partial), function (value) { partials[seen.partial] = value; }));
          });
          Object.keys(names).forEach(function (file) {
            var st = fileState(file);
            var view = store.view[file];
            // An earlier build's copy is taken into the base: the whole file is read.
            var earlier = copies.some(function (c) { return c[3] === file && c[4] && !c[5]; });
            var stamp = stamps[file] === undefined ? -1 : stamps[file];
            // The whole file as this build last put it for an earlier build to read:
            // nothing in it that the records do not hold, so it is not read at all.
            st.note = mirrorNote(meta, file);
            st.ours = !!st.note && stamp === st.note.stamp;
            st.stamp = stamp;
            st.hasBase = stamps[file] !== undefined;
            // An earlier build's log not taken over yet is read whole when it is.
            st.whole = fresh || !view || earlier || (!st.ours && stamp !== view.stamp) ||
                       (mirroring && !st.note && st.hasBase);
            var parts = function (after) {
              return Promise.all([
                ask(files.getAllKeys(rowsRange(file, after)), function (keys) { st.keys = keys || []; }),
                ask(files.getAll(rowsRange(file, after)), function (values) { st.values = values || []; })
              ]);
            };
            if (!st.whole) { reads.push(parts(view.last)); return; }
            if (st.ours) { reads.push(parts(null)); return; }
            reads.push(ask(files.get(file), function (value) {
              var base = readBase(value);
              if (value !== undefined && !base) {
                // Not a file this game can read: kept under a name of its own, as it was.
                files.put(value, ASIDE + file + ':' + Date.now());
                files.delete(file);
                store.setAside++;
              }
              st.base = base;
              return parts(null);
            }));
          });
          return Promise.all(reads);
        };
        // Then the plan, and what it says is written, in the same transaction.
        var write = function () {
          var tabs = meta.tabs;
          Object.keys(state).forEach(function (file) {
            var st = state[file];
            var keys = st.keys || [];
            var checked = checkedParts(keys, st.values || [],
                                       st.whole ? (st.base && !st.note ? st.base.contents.length : 0) : (store.known[file] || 0),
                                       checkedNotes(meta));
            if (checked.noted) metaChanged = true;
            st.parts = checked.parts;
            // A record that is not whole rows of this log: kept under a name of its own,
            // as it was; every tab reads the file anew without it.
            checked.aside.forEach(function (a) {
              files.put(a[1], ASIDE + a[0] + ':' + now());
              files.delete(a[0]);
              store.setAside++;
              rewritten = true;
            });
            var lastKey = keys.length ? keys[keys.length - 1] : (st.whole ? '' : store.view[file].last);
            st.next = numberOf(lastKey) + 1;
            st.baseBytes = new Uint8Array(0);  // what of the base goes before the records
            st.later = null;                   // an earlier build's rows after the mirror
            st.tabsOfBase = st.base ? st.base.tabs : st.note ? st.note.tabs : {};
            if (!st.whole || st.ours || !st.base || !st.base.contents.length) return;
            if (!mirroring && !st.note) { st.baseBytes = st.base.contents; return; }
            if (st.note) {
              // An earlier build wrote the file since this build put it there: its rows
              // after what it was given follow the records (they ended after them).
              var given = concatenated(st.parts.map(function (p) { return p[1]; })).subarray(0, st.note.length);
              st.mustMirror = true;  // in this transaction, or the same rows would come again
              st.later = merge(given, st.base.contents, given.length).subarray(given.length);
            } else if (!keys.length || numberOf(keys[0]) > 0) {
              // An earlier build's log, first taken over: it becomes the first record
              // (number 0, before every other), and the base is from now on the mirror.
              var first = ROWS + file + ':' + pad(0);
              files.put({ rows: own(st.base.contents), tab: '', seq: 0, at: now() }, first);
              st.parts.unshift([first, st.base.contents]);
              st.converted = true;
              if (!meta.files[file]) meta.files[file] = true;
              metaChanged = true;
            } else {
              st.baseBytes = st.base.contents;  // a record 0 already: the base stays before
            }
          });
          // The file as the storage has it after this pass.
          var storedBytes = function (file, st) {
            var pieces = [];
            if (st.whole) pieces.push(st.baseBytes);
            else if (mine[file] && mine[file].length >= (store.known[file] || 0)) pieces.push(mine[file].subarray(0, store.known[file] || 0));
            else return null;
            st.parts.forEach(function (p) { pieces.push(p[1]); });
            st.added.forEach(function (p) { pieces.push(p[1]); });
            return concatenated(pieces);
          };
          var lengthOf = function (file) {
            var st = state[file];
            var n = st.whole ? st.baseBytes.length : (store.known[file] || 0);
            st.parts.forEach(function (p) { n += p[1].length; });
            st.added.forEach(function (p) { n += p[1].length; });
            return n;
          };
          // rows: bytes of whole rows; tab and seq: the game's id (the tab whose save
          // it was and that save's number). The record's key, or '' when none was put.
          var add = function (file, rows, tab, seq, partial) {
            var st = state[file];
            var header = textBytes(HEADER_LINE + CR + LF);
            var startsWithHeader = byteText(headerOf(rows)) === byteText(header);
            // One header, at the file's start (session/log_plan): a file the game began
            // while the storage was not there yet brings its own.
            var from = _boramsol_add_log_rows(lengthOf(file), rows.length, startsWithHeader ? 1 : 0, header.length);
            if (from === -1) return '';
            rows = from === -2 ? joined(header, rows) : from > 0 ? rows.subarray(from) : rows;
            var key = ROWS + file + ':' + pad(st.next++);
            st.added.push([key, rows]);
            if (!meta.files[file]) { meta.files[file] = true; metaChanged = true; }
            var record = { rows: own(rows), tab: tab, seq: seq, at: now() };
            if (partial) record.partial = 1;
            files.put(record, key);
            return key;
          };
          // A tab whose journal another took has its real row now: the row made from
          // the journal goes (its record keeps anything else it held).
          var replacePartial = function (tab) {
            var key = tabs[tab] && tabs[tab].partial;
            var record = typeof key === 'string' ? partials[key] : null;
            if (!record || !record.rows) return;
            var rows = bytesOf(record.rows);
            var kept = rows.subarray(0, rows.length - lastRows(rows, 1).length);
            if (kept.length) { record.rows = own(kept); files.put(record, key); } else files.delete(key);
            delete partials[key];
            store.replaced++;
          };
          // Copies other tabs left behind (written before this tab's latest rows, as a
          // rule). Those of earlier builds here, this build's by the plan below.
          Object.keys(state).forEach(function (file) {
            var laterRows = state[file].later;
            if (laterRows && laterRows.length) add(file, laterRows, '', 0);
          });
          var rowCopies = [];
          copies.forEach(function (c) {
            var tab = c[2], file = c[3], copy = c[4];
            if (!copy) { setCopyAside(c[0], c[1]); return; }
            taken.push([c[0], c[1]]);
            if (c[5]) { if (tab) rowCopies.push(c); return; }
            {
              // An earlier build's: the rows of it that the file lacks (the file read
              // whole for it). Into the base when there is one, as that build does it
              // (an earlier build's tab still open then sees that its copy was taken),
              // else into a record of their own.
              var st = state[file];
              var base = st.baseBytes.length ? st.base : null;
              var seen = tab ? Math.max(st.tabsOfBase[tab] ? st.tabsOfBase[tab].seq : -1, tabs[tab] ? tabs[tab].seq : -1) : -1;
              if (tab && seen >= copy.seq) return;
              var pieces = [st.baseBytes];
              st.parts.forEach(function (p) { pieces.push(p[1]); });
              st.added.forEach(function (p) { pieces.push(p[1]); });
              var whole = pieces.reduce(function (a, b) { return joined(a, b); }, new Uint8Array(0));
              var rows = merge(whole, copy.bytes, copy.known).subarray(whole.length);
              if (base && base.contents.length) {
                if (rows.length) base.contents = joined(base.contents, rows);
                if (tab) base.tabs[tab] = { seq: copy.seq, at: now() };
                base.timestamp = new Date();
                baseChanged[file] = true;
              } else {
                if (rows.length) add(file, rows, tab, copy.seq);
                if (tab) { tabs[tab] = { seq: copy.seq, at: now() }; metaChanged = true; }
                // The earlier build's tab reads in the base that its copy was taken.
                if (tab) st.tabsOfBase[tab] = { seq: copy.seq, at: now() };
              }
            }
          });
          // The rest is decided by the plan (session/log_plan): what of this build's
          // copies, of this tab's rows and of the games in play of tabs gone is stored,
          // and what the tabs' record says afterwards.
          var usable = journals.map(function (j) {
            if (!j || typeof j.tab !== 'string' || !j.tab) return null;
            var fine = typeof j.row === 'string' && typeof j.file === 'string' && typeof j.seq === 'number' &&
                       j.seq >= 0 && Math.floor(j.seq) === j.seq && inFolder(j.file) && !!state[j.file] &&
                       ROW.test(j.row.slice(-2) === CR + LF ? j.row.slice(0, -2) : j.row);
            return { journal: j, usable: fine };
          }).filter(function (u) { return u; });
          var plan = planPass(tabs, usable, rowCopies, seq);
          rowCopies.forEach(function (c, i) {
            var rows = rowsBy(plan.copies[i], c[4].bytes);
            if (plan.copies[i].replace) replacePartial(c[2]);
            if (rows.length) add(c[3], rows, c[2], c[4].seq);
          });
          Object.keys(mine).forEach(function (file) {
            var rows = rowsBy(plan.mine, unstoredOf(file, mine[file]));
            if (rows.length) add(file, rows, store.tab, seq);
          });
          if (plan.mine.replace) replacePartial(store.tab);
          var takenKeys = {};
          usable.forEach(function (u, i) {
            var j = u.journal;
            var step = plan.journals[i];
            if (step === 'wait') return;
            files.delete(JOURNAL + j.tab);
            if (step !== 'take') return;
            // The row the game had when its tab went: replaced by the real one if the
            // tab comes back (a page the browser froze or kept for going back).
            var bare = j.row.slice(-2) === CR + LF ? j.row.slice(0, -2) : j.row;
            takenKeys[j.tab] = add(j.file, textBytes(bare + CR + LF), j.tab, j.seq + 1, true);
            store.journalsTaken++;
          });
          var before = JSON.stringify(tabs);
          meta.tabs = tabs = {};
          Object.keys(plan.notes).forEach(function (tab) {
            var n = plan.notes[tab];
            var note = { seq: n.seq, at: n.at };
            if (n.beats) note.beats = 1;
            if (n.partial === '*') { if (takenKeys[tab]) note.partial = takenKeys[tab]; }
            else if (n.partial) note.partial = n.partial;
            tabs[tab] = note;
          });
          if (JSON.stringify(tabs) !== before) metaChanged = true;
          // The heartbeats of tabs forgotten go with them.
          Object.keys(JSON.parse(before)).forEach(function (tab) {
            if (tabs[tab]) return;
            try { var ls = local(); if (ls) ls.removeItem(BEAT + tab); } catch (e) {}
          });
          store.ask = plan.ask;
          if (plan.rewritten) rewritten = true;
          if (rewritten) { meta.generation = newGeneration(); metaChanged = true; }
          Object.keys(baseChanged).forEach(function (file) { files.put(state[file].base, file); });
          // The whole file, as an earlier build reads it, kept up to date: a tab of the
          // previous release (still open, or served again) shows the whole log.
          Object.keys(state).forEach(function (file) {
            var st = state[file];
            if (!(mirroring || st.mustMirror) || baseChanged[file] || st.baseBytes.length || (st.ours && st.note.length === lengthOf(file))) return;
            // Only over a record whose every row the records hold.
            if (st.note ? !st.ours && !st.mustMirror : st.hasBase && !st.converted) return;
            var whole = storedBytes(file, st);
            if (!whole || !whole.length) return;
            var stamp = Math.max(now(), st.stamp + 1);
            files.put({ timestamp: new Date(stamp), mode: FILE_MODE, contents: whole, tabs: st.tabsOfBase || {} }, file);
            if (!meta.mirror || typeof meta.mirror !== 'object') meta.mirror = {};
            meta.mirror[file] = { stamp: stamp, length: whole.length, tabs: st.tabsOfBase || {} };
            st.stamp = stamp;
            st.mirrored = true;
            metaChanged = true;
          });
          if (metaChanged) files.put(meta, META);
        };
        Promise.all(firstReads).then(secondRead).then(write).catch(fail);
      } catch (e) {
        fail(e);
      }
      over.then(function () {
        // A pass given up (its connection closed or replaced) touches nothing of the
        // tab's: the pass begun since reads what it stored.
        if (store.db !== db) { met = new Error('the pass was given up'); end(false); return; }
        // The game whose row this pass stored is over: its journal went with it.
        if (store.journal && store.journal.seq < seq) store.journal = null;
        var changed = Object.keys(baseChanged).length > 0;
        try {
          Object.keys(state).forEach(function (file) { if (state[file].added.length) changed = true; });
          adopt(mine, state, seq);
          store.generation = rewritten ? '' : meta.generation;
          if (rewritten) store.again = true;
          var stored = meta.tabs[store.tab];
          if (stored && typeof stored.partial !== 'string') store.storedSeq = Math.max(store.storedSeq, stored.seq);
          removeCopies(taken);
          if (changed) {
            var ls = local();
            if (ls) ls.setItem(STORED, store.tab + ' ' + seq + ' ' + Date.now());
          }
        } catch (e) {}
        store.passes++;
        end(true);
      }, function (error) {
        if (!met) met = error;
        end(false);
      });
    };
    // The tab goes on from what is stored: the file as the tab had it from the storage,
    // the rows stored since (other tabs' and its own, in their order), then the rows
    // the game wrote while the transaction ran (saved by the next save).
    var adopt = function (mine, state, seq) {
      var more = store.seq !== seq;
      Object.keys(state).forEach(function (file) {
        var st = state[file];
        var before = mine[file];
        var now = null;
        try { now = FS.readFile(file); } catch (e) { now = null; }
        var tail = before && now && now.length > before.length ? now.subarray(before.length) : new Uint8Array(0);
        if (!before && now) tail = now;
        if (tail.length) more = true;
        var own = before ? unstoredOf(file, before) : new Uint8Array(0);
        var last = st.added.length ? st.added[st.added.length - 1][0]
                                   : st.parts.length ? st.parts[st.parts.length - 1][0]
                                   : (!st.whole && store.view[file] ? store.view[file].last : '');
        var storedLength;
        var onlyMine = !st.whole && !st.parts.length && st.added.length === 1 && own.length &&
                       st.added[0][1] === own && before && now;
        if (onlyMine) {
          // Nothing but this tab's own rows came in: the file is as it was.
          storedLength = (store.known[file] || 0) + own.length;
        } else {
          var pieces = [];
          if (st.whole) {
            pieces.push(st.baseBytes);
          } else if (before) {
            pieces.push(before.subarray(0, Math.min(store.known[file] || 0, before.length)));
          }
          st.parts.forEach(function (p) { pieces.push(p[1]); });
          st.added.forEach(function (p) { pieces.push(p[1]); });
          storedLength = 0;
          pieces.forEach(function (p) { storedLength += p.length; });
          if (!storedLength && !tail.length && !before) return;
          pieces = pieces.filter(function (p) { return p.length; });
          if (tail.length) pieces.push(tail);
          // The file takes the bytes as they are (a long log is not copied once more).
          FS.writeFile(file, pieces.length === 1 ? pieces[0] : concatenated(pieces), { canOwn: true });
        }
        store.known[file] = storedLength;
        var stamp = st.stamp;
        store.view[file] = { stamp: stamp, last: last };
      });
      if (more) {
        writeCopies();
      } else {
        var ls = local();
        if (ls) {
          Object.keys(mine).forEach(function (file) {
            try { ls.removeItem(ROWS_COPY + store.tab + ':' + file); } catch (e) {}
          });
        }
      }
    };

    // After a pass: the tabs the plan could not judge yet are asked after (Web Locks:
    // a tab that lives holds its lock), and a pass follows when one of them is gone.
    var judgeTabs = function () {
      var tabs = store.ask || [];
      store.ask = [];
      if (!tabs.length || !lockQuery()) return;
      store.judging++;
      var settled = false;
      var settle = function (held) {
        if (settled) return;
        settled = true;
        store.judging--;
        // A query that never answers (it happens): the heartbeats decide from now on.
        if (!held) { store.locksSilent = true; store.refresh(); return; }
        if (tabs.some(function (tab) { return held.indexOf(tab) < 0; })) { store.held = held; store.refresh(); }
      };
      setTimeout(function () { settle(null); }, LOCK_QUERY_MS);
      try {
        navigator.locks.query().then(function (state) {
          settle((state.held || []).map(function (l) { return l && l.name; }).filter(function (name) {
            return typeof name === 'string' && name.indexOf(LOCK) === 0;
          }).map(function (name) { return name.substring(LOCK.length); }));
        }, function () { settle(null); });
      } catch (e) { settle(null); }
    };

    // Whether the folder holds rows the storage does not have yet.
    var anyUnstored = function () {
      try {
        return FS.readdir(store.folder).some(function (name) {
          var file = store.folder + '/' + name;
          if (name === '.' || name === '..' || !FS.isFile(FS.stat(file).mode)) return false;
          return FS.stat(file).size > (store.known[file] || 0);
        });
      } catch (e) { return false; }
    };
    // saving: a save asked for by the game (counted in `saves` once it is done).
    var run = function (files, saving) {
      store.busy = true;
      store.again = false;
      var wanted = store.wanted;
      var db = store.db;
      store.wanted = false;
      pass(function (ok) {
        // A pass on a connection that is gone (the page went away, the database was
        // closed under it): the pass of the connection opened since takes in its rows.
        if (store.db !== db) {
          if (saving || wanted) store.wanted = true;
          if (store.state === STATE.OPENING || store.state === STATE.NOT_KEPT) store.busy = false;
          return;
        }
        store.busy = false;
        if (ok) {
          if (saving || wanted) store.saves++;
          store.failures = 0;
          store.retryMs = 0;
        } else {
          store.failures++;
          if (saving || wanted) store.wanted = true;
          lost();
          later();
        }
        store.unstored = anyUnstored();
        notify();
        judgeTabs();
        if (store.again && store.state === STATE.KEPT) run(null, false);
      }, files);
    };
    // A save, a journal or a pass that failed: the rows stay with the tab (and its
    // copy); a connection that was closed (the database deleted, a newer build, the
    // browser) is opened again.
    var lost = function () {
      var closed = !store.db;
      if (!closed) {
        try { store.db.transaction([FILES], 'readonly'); } catch (e) { closed = true; }
      }
      if (closed) { store.fail(); reopen(); }
    };
    // A save that failed is tried again on a timer, each wait twice the one before
    // (to a minute), so that the note that the log is not kept goes as soon as it is.
    var later = function () {
      if (store.retryTimer) return;
      store.retryMs = Math.min(RETRY_MAX_MS, store.retryMs ? store.retryMs * 2 : RETRY_FIRST_MS);
      store.retryTimer = setTimeout(function () {
        store.retryTimer = null;
        retry();
      }, store.retryMs);
    };
    var retry = function () {
      if (store.state === STATE.KEPT && (store.unstored || store.failures)) store.save(true);
      else if (store.state === STATE.NOT_KEPT && store.listening) reopen();
    };
    store.save = function (again) {
      if (!again) store.seq++;
      // The copy first, written at once; the database when the page is in view (a
      // write begun while the page goes away may stay pending in a page the browser
      // keeps for going back, and hold up every other page's writes).
      var files = localFiles();
      writeCopies(files);
      store.unstored = true;
      if (store.state !== STATE.KEPT) { if (store.state === STATE.NOT_KEPT && store.listening) reopen(); return; }
      if (hidden()) { store.wanted = true; return; }
      if (store.busy) { store.again = true; store.wanted = true; return; }
      run(files, true);
    };
    // The game in play, after every answer (and its finished row until that is stored).
    store.writeJournal = function (row) {
      var file = store.folder + '/' + row.substring(0, row.indexOf(',')) + boramsolFacts.SESSION_LOG_FILE_SUFFIX;
      // game: the id of the game in play (this tab, and the save that will store its row).
      store.journal = { journal: 1, tab: store.tab, file: file, row: row, seq: store.seq, at: now(),
                        game: store.tab + ':' + (store.seq + 1), beats: store.beating ? 1 : 0 };
      if (store.state !== STATE.KEPT || hidden()) return;
      var db = store.db;
      try {
        var tx = transaction('readwrite');
        tx.objectStore(FILES).put(store.journal, JOURNAL + store.tab);
        ended(tx).catch(function (error) {
          if (store.db !== db) return;
          store.error = described(error);
          store.failures++;
          lost();
          later();
        });
      } catch (e) { store.error = described(e); store.failures++; lost(); later(); }
    };
    // Takes in what the other tabs saved meanwhile (they say so in localStorage; a
    // page back from the browser's back-forward cache, or shown again, asks too).
    store.refresh = function () {
      if (store.state !== STATE.KEPT) return;
      if (store.busy) { store.again = true; return; }
      run(null, false);
    };
    store.fail = function () {
      if (store.db) {
        try { store.db.close(); } catch (e) {}
        store.db = null;
      }
      store.state = STATE.NOT_KEPT;
      notify();
    };

    var listen = function () {
      if (store.listening) return;
      store.listening = true;
      window.addEventListener('storage', function (event) {
        if (event.key === STORED) { store.refresh(); return; }
        // Another tab's copy: its own save normally takes it in at once and removes
        // it; one still there a moment later was left by a tab that went away.
        var key = event.key;
        if (!key || (key.indexOf(ROWS_COPY) !== 0 && key.indexOf(COPY) !== 0) || event.newValue === null) return;
        setTimeout(function () {
          var ls = local();
          try { if (ls && ls.getItem(key) !== null) store.refresh(); } catch (e) {}
        }, LEFT_BEHIND_MS);
      });
      window.addEventListener('pageshow', function (event) {
        if (event.persisted) { retry(); store.refresh(); }
      });
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState !== 'visible') return;
        retry();
        // A game still in play (its row not written yet) has its journal written now.
        if (store.journal && store.journal.seq === store.seq && store.state === STATE.KEPT) store.writeJournal(store.journal.row);
        store.refresh();
      });
    };

    // Opens the database and makes a first pass; a first pass that does not end
    // within a few seconds (a write held up elsewhere) is given up and begun again.
    var open = function () {
      var idb = null;
      try { idb = (typeof window !== 'undefined') ? window.indexedDB : null; } catch (e) { idb = null; }
      if (!idb || typeof idb.open !== 'function') { store.copiesOnly(); return; }
      store.state = STATE.OPENING;
      var opening = ++store.opens;
      var request = idb.open(store.folder, DB_VERSION);
      request.onupgradeneeded = function () {
        try {
          var db = request.result;
          var files = db.objectStoreNames.contains(FILES)
            ? request.transaction.objectStore(FILES) : db.createObjectStore(FILES);
          if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', { unique: false });
        } catch (e) {}
      };
      request.onsuccess = function () {
        if (store.state !== STATE.OPENING || store.opens !== opening) {  // given up while the database was opening
          try { request.result.close(); } catch (e) {}
          return;
        }
        var db = request.result;
        store.db = db;
        // A newer build or another tab that deletes the database: let it, then open again.
        db.onversionchange = function () {
          if (store.db === db) { store.fail(); setTimeout(reopen, 50); } else { try { db.close(); } catch (e) {} }
        };
        db.onclose = function () { if (store.db === db) { store.fail(); reopen(); } };
        store.state = STATE.READING;
        var attempt = ++store.tries;
        clearTimeout(store.watchdog);
        var watchdog = store.watchdog = setTimeout(function () {
          if (store.state !== STATE.READING || store.tries !== attempt || store.db !== db) return;
          // Closing the connection does not end its transactions: the pass given up is
          // aborted, so that it never writes once the database is free.
          var live = store.live;
          store.live = [];
          live.forEach(function (tx) { try { tx.abort(); } catch (e) {} });
          store.fail();
          store.busy = false;
          // Begun again at once a few times, then every few seconds for as long as the
          // game runs on without it (the rows wait in the copies meanwhile).
          if (attempt < FIRST_PASS_TRIES) open();
          else if (store.late && attempt < 40) setTimeout(function () { if (store.state === STATE.NOT_KEPT) open(); }, FIRST_PASS_MS);
          else store.tries = 0;
        }, FIRST_PASS_MS);
        store.busy = true;
        store.again = false;
        pass(function (ok) {
          clearTimeout(watchdog);
          store.busy = false;
          if (store.state !== STATE.READING || store.tries !== attempt || store.db !== db) return;
          if (!ok) { readOnly(db); return; }
          store.tries = 0;
          store.state = STATE.KEPT;
          notify();
          listen();
          judgeTabs();
          setTimeout(compact, COMPACT_AFTER_MS);
          // What the tab wrote while the database was away goes in now.
          if (store.unstored || store.again || store.wanted) run(null, false);
          if (store.journal) store.writeJournal(store.journal.row);
        });
      };
      request.onerror = function () {
        if (store.state !== STATE.OPENING) return;
        if (store.opens === 1) { store.copiesOnly(); return; }
        // Opened before, refused now (a full disk, say): tried again on the timer, so
        // that the note goes once it opens, with no game needed to ask again.
        store.fail();
        later();
      };
      request.onblocked = function () {};
    };
    // A first pass that could not write (the storage full, say): the tab still shows
    // what is stored and what the copies hold, and the storage is tried again with
    // every save, while the menu says that the log is not being kept.
    var readOnly = function (db) {
      try {
        var tx = track(db.transaction([FILES], 'readonly'));
        var files = tx.objectStore(FILES);
        var records = {};
        var folderRange = IDBKeyRange.bound(store.folder + '/', store.folder + '/' + String.fromCharCode(0xffff));
        var rowsRange = IDBKeyRange.bound(ROWS, ROWS + String.fromCharCode(0xffff));
        var reads = Promise.all([result(files.get(META)), result(files.getAllKeys(folderRange)),
                                 result(files.getAll(folderRange)), result(files.getAllKeys(rowsRange)),
                                 result(files.getAll(rowsRange))]);
        Promise.all([reads, ended(tx)]).then(function (got) {
          if (store.db !== db) return;
          var meta = got[0][0], baseKeys = got[0][1] || [], bases = got[0][2] || [];
          var partKeys = got[0][3] || [], parts = got[0][4] || [];
          try {
            var laterRows = {};
            baseKeys.forEach(function (key, i) {
              var base = inFolder(key) ? readBase(bases[i]) : null;
              var note = mirrorNote(meta, key);
              if (!base) return;
              // This build's mirror: the records hold it all; an earlier build's rows
              // after it follow the records.
              if (note && base.timestamp instanceof Date && base.timestamp.getTime() === note.stamp) return;
              if (note) laterRows[key] = base.contents;
              else records[key] = base.contents;
            });
            var byFile = {};
            partKeys.forEach(function (key, i) {
              var file = key.substring(ROWS.length, key.lastIndexOf(':'));
              if (!inFolder(file)) return;
              (byFile[file] = byFile[file] || { keys: [], values: [] }).keys.push(key);
              byFile[file].values.push(parts[i]);
            });
            Object.keys(byFile).forEach(function (file) {
              var before = records[file] || new Uint8Array(0);
              checkedParts(byFile[file].keys, byFile[file].values, before.length,
                           meta && typeof meta === 'object' ? checkedNotes(meta) : null).parts.forEach(function (p) {
                before = joined(before, p[1]);
              });
              records[file] = before;
            });
            Object.keys(laterRows).forEach(function (file) {
              var given = (records[file] || new Uint8Array(0)).subarray(0, mirrorNote(meta, file).length);
              records[file] = joined(records[file] || new Uint8Array(0),
                                     merge(given, laterRows[file], given.length).subarray(given.length));
            });
            otherCopies().forEach(function (c) {
              var copy = c[4];
              if (!copy) return;
              records[c[3]] = c[5] ? joined(records[c[3]] || new Uint8Array(0), copy.bytes)
                                   : merge(records[c[3]] || new Uint8Array(0), copy.bytes, copy.known);
            });
            Object.keys(records).forEach(function (file) {
              var now = null;
              try { now = FS.readFile(file); } catch (e) { now = null; }
              var tail = now ? unstoredOf(file, now) : new Uint8Array(0);
              FS.writeFile(file, joined(records[file], tail));
              // Counted as stored: the copies keep their rows until a pass takes them in.
              store.known[file] = records[file].length;
            });
          } catch (e) {}
          store.tries = 0;
          store.failures = Math.max(store.failures, 1);
          store.state = STATE.KEPT;
          notify();
          listen();
          later();
        }, function (error) {
          store.error = described(error);
          if (store.db === db) store.fail();
        });
      } catch (e) { store.error = described(e); store.fail(); }
    };
    // The records of rows merged into one now and then, so that a start reads a
    // bounded number of them: in a transaction of its own (killed at any moment, it
    // leaves every record as it was), by the first tab to come after a day, and only
    // the records before the first that a taken journal's note points at (its row
    // may still be replaced) or that is not whole rows. The merged record takes the
    // last merged one's key, so the order is kept; every tab then reads the file anew.
    var compact = function () {
      if (store.state !== STATE.KEPT || store.busy || hidden() || !store.db) return;
      var db = store.db;
      var tx = null;
      try { tx = transaction('readwrite'); } catch (e) { store.error = described(e); return; }
      var files = tx.objectStore(FILES);
      var meta = null;
      var mergeFile = function (file, entry) {
        var held = {};
        Object.keys(meta.tabs).forEach(function (tab) {
          var n = meta.tabs[tab];
          if (n && typeof n.partial === 'string') held[n.partial] = true;
        });
        var count = 0;
        while (count < entry.keys.length && !held[entry.keys[count]] &&
               !(entry.values[count] && entry.values[count].partial)) count++;
        var keys = entry.keys.slice(0, count);
        var notes = checkedNotes(meta);
        var checked = checkedParts(keys, entry.values.slice(0, count), entry.base ? entry.base.contents.length : 0, notes);
        if (checked.aside.length || checked.parts.length < 2) return;
        var bytes = new Uint8Array(checked.parts.reduce(function (n, p) { return n + p[1].length; }, 0));
        var at = 0;
        checked.parts.forEach(function (p) { bytes.set(p[1], at); at += p[1].length; });
        keys.slice(0, -1).forEach(function (key) { files.delete(key); delete notes[key]; });
        files.put({ rows: bytes, tab: store.tab, at: now(), merged: keys.length }, keys[keys.length - 1]);
        // Every row of it was checked just now: a start checks only its ends.
        if (bytes.length >= CHECK_NOTED_BYTES) notes[keys[keys.length - 1]] = bytes.length;
        else delete notes[keys[keys.length - 1]];
        store.merged = (store.merged || 0) + keys.length;
        meta.generation = newGeneration();
      };
      var over = ended(tx);
      result(files.get(META)).then(function (value) {
        if (!value || typeof value !== 'object' || !value.files || typeof value.files !== 'object' || !value.tabs) return;
        if (typeof value.compactedAt === 'number' && Math.abs(now() - value.compactedAt) < COMPACT_EVERY_MS) return;
        meta = value;
        return Promise.all(Object.keys(meta.files).filter(inFolder).map(function (file) {
          // With the whole file mirrored in the base, the records alone are the file.
          return Promise.all([mirrorNote(meta, file) ? null : result(files.get(file)),
                              result(files.getAllKeys(rowsRange(file, null))),
                              result(files.getAll(rowsRange(file, null)))]).then(function (got) {
            mergeFile(file, { base: got[0] ? readBase(got[0]) : null, keys: got[1] || [], values: got[2] || [] });
          });
        })).then(function () {
          meta.compactedAt = now();
          files.put(meta, META);
        });
      }).catch(function (error) {
        store.error = described(error);
        try { tx.abort(); } catch (e) {}
      });
      over.then(function () {
        if (store.db !== db || !meta) return;
        store.generation = '';  // this tab reads the file anew too
        store.compactions = (store.compactions || 0) + 1;
      }, function () {});
    };
    // Where IndexedDB is missing or refused, the copies in localStorage keep the log:
    // the file is what the copies hold (each tab's rows not stored, in the order
    // their first rows ended), and every save writes the tab's copy, which stays until
    // a tab with IndexedDB takes it in. State 4; 3 when localStorage fails too.
    store.copiesOnly = function () {
      var ls = local();
      try {
        if (!ls) throw new Error('no localStorage');
        ls.setItem(BEAT + store.tab, String(now()));
      } catch (e) { store.state = STATE.NOT_KEPT; return; }
      var byFile = {};
      otherCopies().forEach(function (c) {
        if (c[4] && c[5] && c[4].bytes.length) (byFile[c[3]] = byFile[c[3]] || []).push(c[4].bytes);
      });
      var endOf = function (bytes) {  // the first row's end time, as the row writes it
        var text = byteText(lastRows(bytes, Infinity).subarray(0, 200));
        return text.split(',')[3] || '';
      };
      try {
        Object.keys(byFile).forEach(function (file) {
          var list = byFile[file].sort(function (a, b) { var x = endOf(a), y = endOf(b); return x < y ? -1 : x > y ? 1 : 0; });
          var out = concatenated(joinRecords(0, list, checkRecords(list)).filter(function (b) { return b; }));
          if (out.length && lastRows(out, Infinity).length !== out.length) {
            FS.writeFile(file, out);
          } else if (out.length) {
            FS.writeFile(file, joined(textBytes(HEADER_LINE + CR + LF), out));
          }
          try { store.known[file] = FS.stat(file).size; } catch (e) {}
        });
      } catch (e) {}
      store.state = STATE.COPIES_ONLY;
      notify();
    };
    var reopen = function () {
      if (store.state === STATE.OPENING || store.state === STATE.READING || store.away) return;
      if (store.reopens > 50) return;  // a browser that keeps closing it: the copies keep the rows
      store.reopens++;
      try { open(); } catch (e) { store.fail(); }
    };

    // Leaving the page: no transaction is begun from here on, and those still running
    // are ended (the rows are in the copies, the game in play in its journal). A write
    // left pending in a page the browser keeps for going back would hold up every other
    // page's writes to the database for as long as it is kept; so such a page holds no
    // connection either, and opens the database again when it is shown. Registered
    // for the capture phase, so that it runs before the page's own handler saves.
    window.addEventListener('pagehide', function (event) {
      store.away = true;
      var live = store.live;
      store.live = [];
      live.forEach(function (tx) { try { tx.abort(); } catch (e) {} });
      if (!event.persisted || store.state === STATE.COPIES_ONLY) return;
      clearTimeout(store.watchdog);
      var db = store.db;
      store.db = null;
      if (db) { try { db.close(); } catch (e) {} }
      if (store.state !== STATE.NOT_KEPT || store.listening) {
        if (store.busy) store.wanted = true;
        store.busy = false;
        store.again = false;
        store.state = STATE.NOT_KEPT;
        store.resume = true;
      }
    }, true);
    window.addEventListener('pageshow', function (event) {
      store.away = false;
      if (!event.persisted || !store.resume) return;
      store.resume = false;
      store.tries = 0;
      store.unstored = true;
      if (store.state === STATE.NOT_KEPT) { try { open(); } catch (e) { store.fail(); } }
    }, true);

    // This tab's heartbeat, for the tabs of browsers without Web Locks to judge by.
    var beat = function () {
      var ls = local();
      try {
        if (ls) { ls.setItem(BEAT + store.tab, String(now())); store.beating = true; }
      } catch (e) { store.beating = false; }
    };
    beat();
    store.beatTimer = setInterval(beat, BEAT_MS);
    window.addEventListener('pagehide', function () {
      try { var ls = local(); if (ls) ls.removeItem(BEAT + store.tab); } catch (e) {}
    });
    window.addEventListener('pageshow', function (event) { if (event.persisted) beat(); });
    document.addEventListener('visibilitychange', function () { if (document.visibilityState === 'visible') beat(); });

    // This tab's lock, held for as long as it lives.
    try {
      if (navigator.locks && navigator.locks.request) {
        navigator.locks.request(LOCK + store.tab, function () { return new Promise(function () {}); });
      }
    } catch (e) {}
    try { open(); } catch (e) { store.copiesOnly(); }
  },

  boramsol_storage_state__deps: ['$boramsolFacts'],
  boramsol_storage_state: function () {
    var store = Module['boramsolLogStorage'];
    return store ? store.state : boramsolFacts.STORAGE_NOT_KEPT;
  },

  // Gives up a database that does not open; once it has opened, reading it is let finish.
  boramsol_storage_give_up__deps: ['$boramsolFacts'],
  boramsol_storage_give_up: function () {
    var store = Module['boramsolLogStorage'];
    if (!store) return boramsolFacts.STORAGE_NOT_KEPT;
    // A database that has never answered is given up; one that opened and is slow to
    // be read (the browser mending it after a crash, another page's write in the way)
    // goes on in the background: the game starts, its rows wait in the copies.
    var opening = store.state === boramsolFacts.STORAGE_OPENING;
    if (opening && !store.tries) { store.fail(); store.copiesOnly(); return store.state; }
    if (opening || store.state === boramsolFacts.STORAGE_READING) { store.late = true; return boramsolFacts.STORAGE_KEPT; }
    return store.state;
  },

  boramsol_storage_save: function () {
    var store = Module['boramsolLogStorage'];
    if (store && store.save) store.save(false);
  },

  // 0 the log is kept; bit 1: it is not being kept now; bit 2: something it could
  // not read was set aside and the player has not been told yet.
  boramsol_storage_status__deps: ['$boramsolFacts'],
  boramsol_storage_status: function () {
    var F = boramsolFacts;
    var store = Module['boramsolLogStorage'];
    if (!store) return F.STORAGE_STATUS_NOT_KEPT;
    var copiesOnly = store.state === F.STORAGE_COPIES_ONLY;
    var notKept = store.state === F.STORAGE_NOT_KEPT || store.failures > 0 || (copiesOnly && store.copyFailed) ||
                  (store.state !== F.STORAGE_KEPT && !copiesOnly && (store.listening || store.late));
    return (notKept ? F.STORAGE_STATUS_NOT_KEPT : 0) |
           (store.setAside > (store.setAsideTold || 0) ? F.STORAGE_STATUS_SET_ASIDE_UNTOLD : 0);
  },

  boramsol_storage_status_told: function () {
    var store = Module['boramsolLogStorage'];
    if (store) store.setAsideTold = store.setAside;
  },

  boramsol_storage_journal: function (row, size) {
    var store = Module['boramsolLogStorage'];
    if (store && store.writeJournal) store.writeJournal(UTF8ToString(row, size));
  },
});
