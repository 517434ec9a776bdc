// Loading the game, and a load that fails: the game's code or its .wasm could not
// be fetched, or the game has not shown its first picture in LOAD_TIMEOUT_MS. The
// page says so and offers to try again (a reload); nothing of the practice log is
// touched, since the game that keeps it never ran.
import { TEXTS } from '../texts.js';

const LOAD_TIMEOUT_MS = 20000;

// The browser tests shorten the wait by setting this before the page runs.
function loadTimeout() {
  const ms = Number(window.__boramsolLoadTimeoutMs);
  return ms > 0 ? ms : LOAD_TIMEOUT_MS;
}

// started() the game has handed over its first state.
export function createLoading({ el, started }) {
  const { loading, loadingText, loadingHint, retryButton } = el;
  let loadTimer = 0;

  function showFailure() {
    if (started()) return;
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
  }

  // The game's code is fetched once the menu's texts have been painted, so that
  // they never wait for it (a tab opened in the background, which paints nothing,
  // fetches it a moment later all the same).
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
    window.requestAnimationFrame(() => { window.setTimeout(loadGame, 0); });
    window.setTimeout(loadGame, 1000);
  }

  return { start, done, showFailure };
}
