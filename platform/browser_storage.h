// SPDX-License-Identifier: Apache-2.0
#pragma once
// The browser's persistent storage for one folder of the browser build's virtual
// file system (the practice log's), so that what the game wrote there is still
// there after the page is reloaded. Every tab of the site shares it, and the log
// files there only grow: a save adds this tab's new rows to what the storage holds
// by then (session/log_merge), it never replaces another tab's. The browser build
// keeps it in IndexedDB (platform/web_storage); native tests use a fake; outside
// the browser build there is none (a null BrowserStorage*).

#include <filesystem>
#include <string_view>

namespace boramsol {

class BrowserStorage {
public:
    virtual ~BrowserStorage() = default;
    // Puts `folder` (made when missing) under the browser's storage and fills it with
    // what the storage holds, waiting until that is done. False when the browser
    // keeps nothing (no storage, storage blocked, a failed load): the folder then
    // stays in memory only, as it was, and save() does nothing.
    virtual bool load(const std::filesystem::path& folder) = 0;
    // Starts adding the rows written to the folder since it was loaded or last
    // saved to the stored files and returns at once; once that is done the folder
    // holds the stored files, other tabs' rows included, with any rows the game
    // wrote meanwhile after them. A failure is not reported; the rows not stored yet
    // stay with the tab and go with its next save (or when the page is shown again).
    virtual void save() = 0;
    // Keeps the game in play's journal: the row it would get if it stopped now (one
    // CSV line), stored at once beside the log; the save that stores the game's row
    // removes it with that row. A journal left by a tab that went away becomes its
    // row at a later load, once. Nothing by default.
    virtual void journal(std::string_view stopped_row) { (void)stopped_row; }
};

}  // namespace boramsol
