// SPDX-License-Identifier: Apache-2.0
#pragma once
// The browser build's own page, its storage and its turn-taking with the browser.
// Natively there is no page, no storage and nothing to yield to.

#include "platform/browser_page.h"
#include "platform/browser_storage.h"

namespace boramsol {

// The page hosting the browser build; nullptr in every other build.
BrowserPage* browser_page();

// The browser's storage for the practice log folder; nullptr in every other build.
BrowserStorage* browser_storage();

// What the browser's storage says of the practice log, for the page's menu: the log
// is not being kept now (no storage, or saves failing), and something that did not
// read as a log was set aside and the player has not been told yet. Outside the
// browser build there is no storage: not kept, nothing set aside.
struct BrowserLogStatus {
    bool not_kept = false;
    bool set_aside_untold = false;
};
BrowserLogStatus browser_log_status();
// The player has seen the note about what was set aside: it is not said again.
void browser_log_status_told();

// Hands control back to the browser so the page can run, for about `ms`
// milliseconds (0: one turn of its event loop), then carries on. Does nothing
// outside the browser build.
void yield_to_browser(int ms);

// Like yield_to_browser(least_ms), but the browser keeps its turn after that until
// the player does something on the page, for `most_ms` (not less than least_ms) at
// the longest. Does nothing outside the browser build.
void rest_in_browser(int least_ms, int most_ms);

}  // namespace boramsol
