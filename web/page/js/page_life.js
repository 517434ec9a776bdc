// SPDX-License-Identifier: Apache-2.0
// Leaving the page and coming back to it.
//
// Leaving (tab closed, reloaded, another address) in the middle of a game: no
// further frame will run, so the game finishes the open session as stopped and
// saves its row now, as a closed desktop window does. The same page shown again
// from the browser's back-forward cache: the game it left was finished as
// stopped, so a game that was in play goes back to the menu (as a reload shows
// it) instead of going on outside any session, and the keys are the game's again
// (not those of the link she left by, where Return would leave again).
// router.disarm(): the menu that comes back then takes a press at once.
export function listenToPageLife({ bridge, gentle, focusCanvas, router }) {
  window.addEventListener('pagehide', () => { bridge.callGame('_boramsol_page_closing'); });
  window.addEventListener('pageshow', (event) => {
    if (!event.persisted) return;
    bridge.clearActions();
    if (router) router.disarm();
    gentle.tellIfOn();
    bridge.callGame('_boramsol_page_restored');
    if (focusCanvas) focusCanvas();
  });
}
