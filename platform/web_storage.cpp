#include "platform/web_page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "session/log_merge.h"

// The practice log folder kept in IndexedDB, shared by every tab of the site. Each
// file is one record (in the database and layout that Emscripten's IDBFS used for
// this folder before, so logs kept by earlier builds load as they are), and the
// tabs never overwrite one another: every save reads the stored file, adds the
// rows this tab wrote since it last read it (session/log_merge) and writes the
// result back, in one IndexedDB transaction, which the browser runs one at a time
// across all tabs. The tab then goes on from the merged file, so its own copy, its
// download and its chart hold what the other tabs wrote too.
//
// Every save first leaves a copy of the tab's file in localStorage, written at
// once (the transaction finishes later, and a page that goes away in between, a
// reload just as a game ends or is left, would lose its last rows). Each tab has
// its own copy ("boramsol-log-copy:TAB:PATH" = "SEQ KNOWN\n" + the file's bytes, one
// character per byte): SEQ counts its saves, KNOWN is how much of the file it had
// from the storage. The stored record notes the last SEQ it took from each tab, so
// a copy is taken once, whether by its own tab or by any other that finds it left
// behind (the other tabs look soon after a copy appears, and every save looks); a
// copy is removed once it is in the stored file.
//
// The state lives on Module.boramsolLogStorage:
//   state  0 opening the database, 1 reading it into the folder, 2 kept,
//          3 not kept (no IndexedDB, blocked, failed, given up): memory only
//   busy   a save is running; again: one more was asked for meanwhile
//   saves  saves finished so far; passes: every finished read-and-merge
// A browser without IndexedDB, or one that refuses it, leaves the folder as a
// plain folder in memory.

// clang-format off
EM_JS(void, boramsol_storage_begin_load, (const char* folder), {
  var DB_VERSION = 21;
  var FILES = 'FILE_DATA';
  var COPY = 'boramsol-log-copy:';
  var EARLIER_COPY = 'boramsol-log:';  // an earlier build's copy: the whole file
  var STORED = 'boramsol-log-stored';  // changed after every save, for the other tabs
  var FILE_MODE = 33206;               // a regular file, readable and writable
  var HOUR_MS = 3600 * 1000;
  var LEFT_BEHIND_MS = 1500;
  var store = { state: 3, busy: false, again: false, saves: 0, passes: 0,
                folder: UTF8ToString(folder), tab: '', seq: 0, known: {}, db: null };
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
  var bytesOf = function (contents) {
    if (contents instanceof Uint8Array) return contents;
    try { return new Uint8Array(contents || 0); } catch (e) { return new Uint8Array(0); }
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
  var writeCopies = function (files) {
    var ls = local();
    if (!ls) return;
    files = files || localFiles();
    Object.keys(files).forEach(function (file) {
      var known = store.known[file] || 0;
      try { ls.setItem(COPY + store.tab + ':' + file, store.seq + ' ' + known + '\n' + byteText(files[file])); } catch (e) {}
    });
  };
  var removeCopies = function (taken) {
    var ls = local();
    if (!ls) return;
    taken.forEach(function (entry) {
      try { if (ls.getItem(entry[0]) === entry[1]) ls.removeItem(entry[0]); } catch (e) {}
    });
  };
  // The copies other tabs left in localStorage: [key, value, tab, file, copy]; copy
  // is null for a value this build cannot read.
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
      if (key.indexOf(COPY) === 0) {
        var rest = key.substring(COPY.length);
        var colon = rest.indexOf(':');
        if (colon < 1) return;
        var tab = rest.substring(0, colon);
        var file = rest.substring(colon + 1);
        if (tab === store.tab || !inFolder(file)) return;
        found.push([key, value, tab, file, readCopy(value)]);
      } else if (key.indexOf(EARLIER_COPY) === 0) {
        var whole = key.substring(EARLIER_COPY.length);
        if (inFolder(whole)) found.push([key, value, '', whole, { seq: 0, known: -1, bytes: textBytes(value) }]);
      }
    });
    return found;
  };
  // "SEQ KNOWN" and a line feed, then the file; null for anything else.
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
  var newRecord = function () {
    return { timestamp: new Date(), mode: FILE_MODE, contents: new Uint8Array(0), tabs: {} };
  };
  // Forgets the saves of tabs gone for an hour that left no copy behind.
  var prune = function (record, copies) {
    var now = Date.now();
    var changed = false;
    Object.keys(record.tabs).forEach(function (tab) {
      var seen = record.tabs[tab];
      if (seen && now - seen.at < HOUR_MS) return;
      if (copies.some(function (c) { return c[2] === tab; })) return;
      delete record.tabs[tab];
      changed = true;
    });
    return changed;
  };

  // One read-and-merge: in one transaction, every stored file of the folder gets
  // the rows this tab wrote since it last read it and those of copies other tabs
  // left behind; then the tab goes on from the merged files. done(true) after the
  // transaction is complete, done(false) when it failed. `files`: the folder's files
  // as localFiles() gives them, when the caller read them just now.
  var pass = function (done, files) {
    var seq = store.seq;
    var mine = files || localFiles();
    var records = {};
    var finished = false;
    var end = function (ok) {
      if (finished) return;
      finished = true;
      done(ok);
    };
    try {
      var tx = store.db.transaction([FILES], 'readwrite');
      var files = tx.objectStore(FILES);
      var copies = [];
      var taken = [];
      var changed = {};
      var cursor = files.openCursor(IDBKeyRange.bound(store.folder + '/', store.folder + '/' + String.fromCharCode(0xffff)));
      cursor.onsuccess = function () {
        var at = cursor.result;
        if (at) {
          var value = at.value;
          if (value && typeof at.primaryKey === 'string' && inFolder(at.primaryKey) && FS.isFile(value.mode)) {
            value.contents = bytesOf(value.contents);
            if (!value.tabs || typeof value.tabs !== 'object') value.tabs = {};
            records[at.primaryKey] = value;
          }
          at.continue();
          return;
        }
        // Every stored file read: add the rows of copies other tabs left behind
        // (written before this tab's latest rows, as a rule), then this tab's.
        copies = otherCopies();
        copies.forEach(function (c) {
          var tab = c[2], file = c[3], copy = c[4];
          taken.push([c[0], c[1]]);
          if (!copy) return;  // not a copy this build wrote: nothing to take
          var record = records[file] || (records[file] = newRecord());
          var seen = tab ? record.tabs[tab] : null;
          if (seen && seen.seq >= copy.seq) return;
          record.contents = merge(record.contents, copy.bytes, copy.known);
          if (tab) record.tabs[tab] = { seq: copy.seq, at: Date.now() };
          changed[file] = true;
        });
        Object.keys(mine).forEach(function (file) {
          var record = records[file] || (records[file] = newRecord());
          var seen = record.tabs[store.tab];
          if (seen && seen.seq >= seq) return;  // another tab took this save's copy already
          var merged = merge(record.contents, mine[file], store.known[file] || 0);
          if (merged.length !== record.contents.length) changed[file] = true;
          record.contents = merged;
          if (seq > 0) {
            record.tabs[store.tab] = { seq: seq, at: Date.now() };
            changed[file] = true;
          }
        });
        Object.keys(records).forEach(function (file) {
          if (prune(records[file], copies)) changed[file] = true;
        });
        Object.keys(changed).forEach(function (file) {
          records[file].timestamp = new Date();
          files.put(records[file], file);
        });
      };
      tx.oncomplete = function () {
        try {
          adopt(mine, records, seq);
          removeCopies(taken);
          if (Object.keys(changed).length) {
            var ls = local();
            if (ls) ls.setItem(STORED, store.tab + ' ' + seq + ' ' + Date.now());
          }
        } catch (e) {}
        store.passes++;
        end(true);
      };
      tx.onabort = function () { end(false); };
      tx.onerror = function () { end(false); };
    } catch (e) {
      end(false);
    }
  };
  // The tab goes on from the stored files. Rows the game wrote while the
  // transaction ran are kept after them (and saved by the next save).
  var adopt = function (mine, records, seq) {
    var more = store.seq !== seq;
    Object.keys(records).forEach(function (file) {
      var merged = records[file].contents;
      var before = mine[file];
      var now = null;
      try { now = FS.readFile(file); } catch (e) { now = null; }
      if (!before && now) { more = true; return; }  // begun meanwhile: the next save merges it
      var tail = before && now && now.length > before.length ? now.subarray(before.length) : new Uint8Array(0);
      if (tail.length) more = true;
      var out = new Uint8Array(merged.length + tail.length);
      out.set(merged);
      out.set(tail, merged.length);
      FS.writeFile(file, out);
      store.known[file] = merged.length;
    });
    if (more) {
      writeCopies();
    } else {
      var ls = local();
      if (ls) {
        Object.keys(mine).forEach(function (file) {
          try { ls.removeItem(COPY + store.tab + ':' + file); } catch (e) {}
        });
      }
    }
  };

  var run = function (files) {
    store.busy = true;
    store.again = false;
    pass(function (ok) {
      store.busy = false;
      if (ok) store.saves++;
      if (store.again) run();
    }, files);
  };
  store.save = function () {
    if (store.state !== 2) return;
    store.seq++;
    if (store.busy) {
      writeCopies();
      store.again = true;
      return;
    }
    // The copies and the read-and-merge start from the same files, read once.
    var files = localFiles();
    writeCopies(files);
    run(files);
  };
  // Takes in what the other tabs saved meanwhile (they say so in localStorage; a
  // page back from the browser's back-forward cache, or shown again, asks too).
  store.refresh = function () {
    if (store.state !== 2) return;
    if (store.busy) { store.again = true; return; }
    store.busy = true;
    pass(function () {
      store.busy = false;
      if (store.again) run();
    });
  };
  store.fail = function () {
    if (store.db) {
      try { store.db.close(); } catch (e) {}
      store.db = null;
    }
    store.state = 3;
  };

  try {
    var idb = null;
    try { idb = (typeof window !== 'undefined') ? window.indexedDB : null; } catch (e) { idb = null; }
    if (!idb || typeof idb.open !== 'function') return;
    store.state = 0;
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
      if (store.state !== 0) {  // given up while the database was opening
        try { request.result.close(); } catch (e) {}
        return;
      }
      store.db = request.result;
      store.db.onversionchange = function () { store.fail(); };
      store.state = 1;
      pass(function (ok) {
        if (store.state !== 1) return;
        if (!ok) { store.fail(); return; }
        store.state = 2;
        window.addEventListener('storage', function (event) {
          if (event.key === STORED) { store.refresh(); return; }
          // Another tab's copy: its own save normally takes it in at once and removes
          // it; one still there a moment later was left by a tab that went away.
          var key = event.key;
          if (!key || key.indexOf(COPY) !== 0 || event.newValue === null) return;
          setTimeout(function () {
            var ls = local();
            try { if (ls && ls.getItem(key) !== null) store.refresh(); } catch (e) {}
          }, LEFT_BEHIND_MS);
        });
        window.addEventListener('pageshow', function (event) {
          if (event.persisted) store.refresh();
        });
        document.addEventListener('visibilitychange', function () {
          if (document.visibilityState === 'visible') store.refresh();
        });
      });
    };
    request.onerror = function () { if (store.state === 0) store.fail(); };
  } catch (e) { store.fail(); }
});

EM_JS(int, boramsol_storage_state, (), {
  var store = Module['boramsolLogStorage'];
  return store ? store.state : 3;
});

// Gives up a database that does not open; once it has opened, reading it is let finish.
EM_JS(int, boramsol_storage_give_up, (), {
  var store = Module['boramsolLogStorage'];
  if (!store) return 3;
  if (store.state === 0) store.fail();
  return store.state;
});

EM_JS(void, boramsol_storage_save, (), {
  var store = Module['boramsolLogStorage'];
  if (store && store.save) store.save();
});
// clang-format on

// The merge rule for the storage's JavaScript: `stored` with the rows of `copy` it
// lacks, `known` < 0 for a copy of unknown origin. The result is in a buffer the
// caller frees (its size in *merged_size); null when it cannot be had.
extern "C" EMSCRIPTEN_KEEPALIVE char* boramsol_merge_log(const char* stored, std::size_t stored_size,
                                                         const char* copy, std::size_t copy_size, int known,
                                                         std::size_t* merged_size) {
    try {
        std::optional<std::size_t> from;
        if (known >= 0) from = static_cast<std::size_t>(known);
        const std::string merged = boramsol::merge_log(std::string_view(stored, stored_size),
                                                       std::string_view(copy, copy_size), from);
        char* buffer = static_cast<char*>(std::malloc(merged.size() + 1));
        if (!buffer) return nullptr;
        std::memcpy(buffer, merged.data(), merged.size());
        if (merged_size) *merged_size = merged.size();
        return buffer;
    } catch (...) {
        return nullptr;
    }
}

namespace boramsol {

namespace {

constexpr int OPENING = 0;
constexpr int KEPT = 2;
constexpr int NOT_KEPT = 3;
// How long a database may take to open before the log stays in memory instead.
constexpr int OPEN_LIMIT_MS = 5000;
constexpr int POLL_MS = 10;

class IndexedDbStorage final : public BrowserStorage {
public:
    bool load(const std::filesystem::path& folder) override {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        const std::string text = folder.generic_string();
        boramsol_storage_begin_load(text.c_str());
        for (int waited = 0;; waited += POLL_MS) {
            const int state = boramsol_storage_state();
            if (state == KEPT) return true;
            if (state == NOT_KEPT) return false;
            if (state == OPENING && waited >= OPEN_LIMIT_MS && boramsol_storage_give_up() == NOT_KEPT)
                return false;
            emscripten_sleep(POLL_MS);
        }
    }
    void save() override { boramsol_storage_save(); }
};

}  // namespace

BrowserStorage* browser_storage() {
    static IndexedDbStorage storage;
    return &storage;
}

}  // namespace boramsol

#else

namespace boramsol {

BrowserStorage* browser_storage() { return nullptr; }

}  // namespace boramsol

#endif
