#pragma once
// The browser build's own page and its turn-taking with the browser. Natively
// there is no page and nothing to yield to.

#include "platform/browser_page.h"

namespace boramsol {

// The page hosting the browser build; nullptr in every other build.
BrowserPage* browser_page();

// Hands control back to the browser so the page can run, for about `ms`
// milliseconds (0: one turn of its event loop), then carries on. Does nothing
// outside the browser build.
void yield_to_browser(int ms);

}  // namespace boramsol
