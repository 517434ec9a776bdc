// SPDX-License-Identifier: Apache-2.0
#include "platform/web_page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>
#include <string_view>
#include <system_error>

#include "content/game_numbers.h"

// The storage itself is JavaScript (platform/web_storage.js, linked in with
// --js-library): the IndexedDB database that keeps the practice log folder for
// every tab of the site, with the copies in localStorage and the journal of the
// game in play that stand in for it.
extern "C" {
void boramsol_storage_begin_load(const char* folder);
int boramsol_storage_state();
int boramsol_storage_give_up();
void boramsol_storage_save();
int boramsol_storage_status();
void boramsol_storage_status_told();
void boramsol_storage_journal(const char* row, int size);
}

namespace boramsol {

namespace {

// The store's states are STORAGE_OPENING ... STORAGE_COPIES_ONLY (content/game_numbers.json).
// How long the log may take to load before the game starts without it (a database
// that never answered: memory only; one that is slow: it goes on loading).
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
            if (state == STORAGE_KEPT || state == STORAGE_COPIES_ONLY) return true;
            if (state == STORAGE_NOT_KEPT) return false;
            if (state != STORAGE_KEPT && waited >= OPEN_LIMIT_MS) return boramsol_storage_give_up() != STORAGE_NOT_KEPT;
            emscripten_sleep(POLL_MS);
        }
    }
    void save() override { boramsol_storage_save(); }
    void journal(std::string_view row) override {
        const std::string text(row);
        boramsol_storage_journal(text.c_str(), static_cast<int>(text.size()));
    }
};

}  // namespace

BrowserStorage* browser_storage() {
    static IndexedDbStorage storage;
    return &storage;
}

BrowserLogStatus browser_log_status() {
    const int status = boramsol_storage_status();
    return BrowserLogStatus{(status & STORAGE_STATUS_NOT_KEPT) != 0,
                            (status & STORAGE_STATUS_SET_ASIDE_UNTOLD) != 0};
}

void browser_log_status_told() { boramsol_storage_status_told(); }

}  // namespace boramsol

#else

namespace boramsol {

BrowserStorage* browser_storage() { return nullptr; }

BrowserLogStatus browser_log_status() { return BrowserLogStatus{true, false}; }

void browser_log_status_told() {}

}  // namespace boramsol

#endif
