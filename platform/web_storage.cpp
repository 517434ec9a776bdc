#include "platform/web_page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>
#include <system_error>

// The practice log folder kept in IndexedDB through Emscripten's IDBFS. The state
// lives on Module.boramsolLogStorage:
//   state  0 opening the database, 1 reading it into the folder, 2 kept,
//          3 not kept (no IndexedDB, blocked, failed, given up): memory only
//   busy   a save is running; again: one more was asked for meanwhile
//   saves  saves finished so far
// A browser without IndexedDB must never reach IDBFS, whose lookup of it aborts
// the program; every failure leaves the folder as a plain folder in memory.

// clang-format off
EM_JS(void, boramsol_storage_begin_load, (const char* folder), {
  var store = { state: 3, busy: false, again: false, saves: 0, mountpoint: "" };
  store.fail = function () {
    if (store.mountpoint) {
      try { FS.unmount(store.mountpoint); } catch (e) {}
      store.mountpoint = "";
    }
    store.state = 3;
  };
  // A copy of every log file in localStorage, written at once with every save: the
  // IndexedDB save finishes later, and a page that goes away in between (a reload
  // just as a game ends or is left) would lose its last row without it. A load puts
  // back a copy that is the file with more rows appended (the log only ever grows).
  var PREFIX = 'boramsol-log:';
  // A file's bytes as a text of one character per byte, as localStorage keeps texts.
  var byteText = function (bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return text;
  };
  store.backup = function () {
    try {
      var ls = window.localStorage;
      FS.readdir(store.mountpoint).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var file = store.mountpoint + '/' + name;
        if (!FS.isFile(FS.stat(file).mode)) return;
        ls.setItem(PREFIX + file, byteText(FS.readFile(file)));
      });
    } catch (e) {}
  };
  store.restore = function () {
    var changed = false;
    try {
      var ls = window.localStorage;
      for (var k = 0; k < ls.length; k++) {
        var key = ls.key(k);
        if (!key || key.indexOf(PREFIX + store.mountpoint + '/') !== 0) continue;
        var file = key.substring(PREFIX.length);
        var copy = ls.getItem(key) || '';
        var now = '';
        try { now = byteText(FS.readFile(file)); } catch (e) { now = ''; }
        if (copy.length > now.length && copy.substring(0, now.length) === now) {
          var out = new Uint8Array(copy.length);
          for (var j = 0; j < copy.length; j++) out[j] = copy.charCodeAt(j) & 255;
          FS.writeFile(file, out);
          changed = true;
        }
      }
    } catch (e) {}
    return changed;
  };
  store.save = function () {
    if (store.state !== 2) return;
    store.backup();
    if (store.busy) { store.again = true; return; }
    var run = function () {
      store.busy = true;
      store.again = false;
      try {
        FS.syncfs(false, function () {
          store.busy = false;
          store.saves++;
          if (store.again) run();
        });
      } catch (e) { store.busy = false; }
    };
    run();
  };
  Module['boramsolLogStorage'] = store;
  try {
    var idb = null;
    try { idb = (typeof window !== 'undefined') ? window.indexedDB : null; } catch (e) { idb = null; }
    if (!idb || typeof idb.open !== 'function') return;
    var path = UTF8ToString(folder);
    FS.mount(IDBFS, {}, path);
    store.mountpoint = path;
    store.state = 0;
    IDBFS.getDB(path, function (error, db) {
      if (store.state !== 0) return;  // given up while the database was opening
      if (error || !db) { store.fail(); return; }
      store.state = 1;
      try {
        FS.syncfs(true, function (error) {
          if (store.state !== 1) return;
          if (error) { store.fail(); return; }
          var restored = store.restore();
          store.state = 2;
          if (restored) store.save();
        });
      } catch (e) { store.fail(); }
    });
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
