// SPDX-License-Identifier: Apache-2.0
// Lets the browser keep the whole game after the first visit (sw.js, made at the
// end of the site build), so that it opens and plays with no network, also from
// a phone's home screen (manifest.webmanifest). A browser without service workers,
// or one that refuses this one, plays online exactly as before.
import { gameLoadSettled } from './loading.js';

export function registerOffline() {
  if (!('serviceWorker' in navigator)) return;
  // After the page's own downloads and the game's (its code is fetched after the
  // first paint, which may come after the load event), so that the first visit
  // starts as fast as before and fetches nothing twice.
  window.addEventListener('load', () => gameLoadSettled.then(() => {
    navigator.serviceWorker.register('sw.js').catch(() => {});
    // Put on the home screen, ask that the browser never clears the site's data
    // (the kept game and the practice log) to make room; elsewhere a browser may
    // ask the player about it, so it is not asked there.
    try {
      if (window.matchMedia('(display-mode: standalone)').matches &&
          navigator.storage && navigator.storage.persist) {
        navigator.storage.persist().catch(() => {});
      }
    } catch (e) {
      // nothing to ask
    }
  }));
}
