// Loading the game, and a load that fails: the game's code or its .wasm could not
// be fetched, or the game has not shown its first picture in LOAD_TIMEOUT_MS. The
// page says so and offers to try again (a reload); nothing of the practice log is
// touched, since the game that keeps it never ran.
import { TEXTS } from '../texts.js';
import { byId } from './dom.js';

const LOAD_TIMEOUT_MS = 20000;

// The browser tests shorten the wait by setting this before the page runs.
function loadTimeout() {
  const ms = Number(window.__boramsolLoadTimeoutMs);
  return ms > 0 ? ms : LOAD_TIMEOUT_MS;
}

// Calls `then` once the page's texts have first been painted: when the browser
// reports that paint, or after FIRST_PAINT_WAIT_MS where it reports none (a browser without
// paint timing, a page opened in a background tab).
const FIRST_PAINT_WAIT_MS = 500;
function afterFirstPaint(then) {
  const timer = window.setTimeout(then, FIRST_PAINT_WAIT_MS);
  const painted = () => { window.clearTimeout(timer); then(); };
  // The first paint with text in it, not the first paint of the background.
  const contentful = (entries) => entries.some((e) => e.name === 'first-contentful-paint');
  try {
    if (contentful(performance.getEntriesByType('paint'))) { painted(); return; }
    const observer = new PerformanceObserver((list) => {
      if (!contentful(list.getEntries())) return;
      observer.disconnect();
      painted();
    });
    observer.observe({ type: 'paint' });
  } catch {
    // No paint timing: the timer alone.
  }
}

// Settles once the game has handed over its first state, or its load has failed:
// the service worker's downloads wait for it (offline.js), since the game's code
// is no longer fetched before the page's load event, and a first visit must fetch
// each file once, the page's own first.
let settleGameLoad;
export const gameLoadSettled = new Promise((resolve) => { settleGameLoad = resolve; });

// started() the game has handed over its first state.
export function createLoading({ started }) {
  const loading = byId('loading');
  const loadingText = byId('loading-text');
  const loadingHint = byId('loading-hint');
  const retryButton = byId('loading-retry');
  let loadTimer = 0;

  function showFailure() {
    if (started()) return;
    settleGameLoad();
    loading.hidden = false;
    loading.classList.add('failed');
    loadingText.textContent = TEXTS.load_failed;
    loadingHint.textContent = TEXTS.load_failed_hint;
    loadingHint.hidden = false;
    retryButton.hidden = false;
    if (!retryButton.contains(document.activeElement)) retryButton.focus({ preventScroll: true });
  }

  // The game's first state: the wait is over.
  function done() {
    if (loadTimer) {
      window.clearTimeout(loadTimer);
      loadTimer = 0;
    }
    loading.hidden = true;
    settleGameLoad();
  }

  // The game's code is fetched once the menu's texts are on the screen: this
  // module runs once the document is parsed and sets them, and the script is added
  // when the browser tells of the first paint, so that its download never competes
  // with that paint on a slow network. The service worker's registration waits for
  // the game's first state or its failure (gameLoadSettled), so that the worker's
  // downloads (offline.js) come after the game's own.
  let gameLoading = false;
  function loadGame() {
    if (gameLoading) return;
    gameLoading = true;
    const name = document.querySelector('meta[name="boramsol-code"]');
    const script = document.createElement('script');
    script.src = name ? name.getAttribute('content') : 'boramsol.js';
    document.body.appendChild(script);
  }

  function start() {
    // The game's loader lets a failed download of its .wasm go by as a promise that
    // nobody waits for; before the game's first state nothing else runs that could.
    window.addEventListener('unhandledrejection', () => {
      if (!started()) showFailure();
    });
    retryButton.addEventListener('click', () => { window.location.reload(); });
    loadTimer = window.setTimeout(showFailure, loadTimeout());
    // boramsol.js or boramsol.wasm missing or broken.
    window.addEventListener('error', (event) => {
      if (event.target && event.target.tagName === 'SCRIPT') showFailure();
    }, true);
    afterFirstPaint(loadGame);
  }

  return { start, done, showFailure };
}
