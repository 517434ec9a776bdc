#pragma once
// The browser's persistent storage for one folder of the browser build's virtual
// file system (the practice log's), so that what the game wrote there is still
// there after the page is reloaded. The browser build keeps it in IndexedDB
// (platform/web_storage); native tests use a fake; outside the browser build there
// is none (a null BrowserStorage*).

#include <filesystem>

namespace boramsol {

class BrowserStorage {
public:
    virtual ~BrowserStorage() = default;
    // Puts `folder` (made when missing) under the browser's storage and fills it with
    // what the storage holds, waiting until that is done. False when the browser
    // keeps nothing (no storage, storage blocked, a failed load): the folder then
    // stays in memory only, as it was, and save() does nothing.
    virtual bool load(const std::filesystem::path& folder) = 0;
    // Starts writing the folder as it is now to the storage and returns at once;
    // a failure is not reported.
    virtual void save() = 0;
};

}  // namespace boramsol
