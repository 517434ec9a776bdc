// SPDX-License-Identifier: Apache-2.0
// Leaving the page and coming back to it: the one place the page hears the
// browser's pagehide and pageshow; the parts that care subscribe here.
//
// Leaving (tab closed, reloaded, another address) in the middle of a game: no
// further frame will run, so the game finishes the open session as stopped and
// saves its row now, as a closed desktop window does. The same page shown again
// from the browser's back-forward cache: the game it left was finished as
// stopped, so a game that was in play goes back to the menu (as a reload shows
// it) instead of going on outside any session, and the keys are the game's again
// (not those of the link she left by, where Return would leave again).
// router.disarm(): the menu that comes back then takes a press at once.

// onLeave(fn): fn() as the page goes away; onRestored(fn): fn() as the same page
// comes back from the back-forward cache. They are heard in the order subscribed.
export function createPageLife() {
  const leaving = [];
  const restored = [];
  return {
    onLeave(fn) { leaving.push(fn); },
    onRestored(fn) { restored.push(fn); },
    listen() {
      window.addEventListener('pagehide', () => { for (const fn of leaving) fn(); });
      window.addEventListener('pageshow', (event) => {
        if (!event.persisted) return;
        for (const fn of restored) fn();
      });
    },
  };
}

// The game's part: its open session finished on leaving, the menu on coming back.
export function listenToPageLife({ life, bridge, gentle, focusCanvas, router }) {
  life.onLeave(() => { bridge.callGame('_boramsol_page_closing'); });
  life.onRestored(() => {
    bridge.clearActions();
    if (router) router.disarm();
    gentle.tellIfOn();
    bridge.callGame('_boramsol_page_restored');
    if (focusCanvas) focusCanvas();
  });
}
