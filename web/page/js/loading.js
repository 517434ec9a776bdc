// SPDX-License-Identifier: Apache-2.0
// Loading the game. The page fetches the game's .wasm itself, so that it can show
// how far the download has come and tell a slow line from a broken one:
// - While bytes come, a bar (and the megabytes) moves; after SLOW_MS the page
//   says "조금 더 기다려 주세요", and goes on waiting.
// - Only a download that fails (no network, an error from the server, a broken
//   file) or one that stalls for STALL_MS with no byte is a failure: the page
//   says so and offers "다시 시도".
// - "다시 시도" goes on from the bytes already here when the server can send the
//   rest alone (a range of a file it sends as it is), else it fetches the file
//   again, from the service worker's copy when there is one. When the game's code
//   itself never came, it loads the page again.
// Nothing of the practice log is touched: the game that keeps it never ran.
import { TEXTS } from '../texts.js';
import { page } from './elements.js';

const SLOW_MS = 10000;
const STALL_MS = 30000;

// The browser tests shorten the waits by setting these before the page runs.
function waitOf(name, fallback) {
  const ms = Number(window[name]);
  return ms > 0 ? ms : fallback;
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

const megabytes = (bytes) => (bytes / (1024 * 1024)).toFixed(1);

// The bytes of one download, kept across tries: what came, and what the server
// said the file was, so that a second try can ask for the rest of the same file.
export function createWasmDownload({ fetchFn = (...args) => fetch(...args) } = {}) {
  let chunks = [];
  let received = 0;
  let validator = '';   // the ETag or Last-Modified of the file the bytes are from
  let resumable = false;

  function reset() {
    chunks = [];
    received = 0;
    validator = '';
    resumable = false;
  }

  // onBytes(received, total) after every piece; signal ends it. Resolves with the
  // whole file's bytes.
  async function run(url, { onBytes, signal }) {
    const headers = {};
    const resuming = resumable && received > 0;
    if (resuming) {
      headers.Range = `bytes=${received}-`;
      headers['If-Range'] = validator;
    } else {
      reset();
    }
    const response = await fetchFn(url, { headers, signal, credentials: 'same-origin' });
    if (resuming && response.status === 206) {
      // The rest of the same file.
    } else if (response.ok) {
      reset();
    } else {
      throw new Error(`HTTP ${response.status}`);
    }
    const encoded = !!response.headers.get('Content-Encoding');
    const length = Number(response.headers.get('Content-Length'));
    // The length of encoded bytes says nothing of the bytes that come decoded.
    const total = !encoded && length > 0 ? received + length : 0;
    // Asked again, only the bytes as the server keeps them can be asked for from
    // the middle; a decoded stream cannot be taken up half-way.
    validator = response.headers.get('ETag') || response.headers.get('Last-Modified') || '';
    resumable = !encoded && !!validator && /bytes/i.test(response.headers.get('Accept-Ranges') || '');
    onBytes(received, total);
    if (!response.body || typeof response.body.getReader !== 'function') {
      const whole = new Uint8Array(await response.arrayBuffer());
      chunks.push(whole);
      received += whole.length;
      onBytes(received, total);
    } else {
      const reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        received += value.length;
        onBytes(received, total);
      }
    }
    if (total && received !== total) throw new Error(`the file ended at ${received} of ${total} bytes`);
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  return { run, received: () => received, reset };
}

// started() the game has handed over its first state; setTimer and clearTimer the
// clock's timers.
export function createLoading({ started, setTimer = (fn, ms) => window.setTimeout(fn, ms),
                                clearTimer = (id) => window.clearTimeout(id),
                                download = createWasmDownload() }) {
  const loading = page.loading;
  const loadingText = page.loadingText;
  const loadingWords = loadingText.textContent;
  const loadingHint = page.loadingHint;
  const retryButton = page.loadingRetry;
  const slowMs = waitOf('__boramsolSlowLoadMs', SLOW_MS);
  const stallMs = waitOf('__boramsolLoadTimeoutMs', STALL_MS);
  let failed = false;
  let slowTimer = 0;
  let stallTimer = 0;
  let abort = null;
  // The game's own request for its .wasm, kept for "다시 시도".
  let wasmUrl = '';
  let wasmImports = null;
  let wasmReceive = null;

  // The bar under "게임을 불러오는 중입니다…": a moving bar until the size is known.
  const bar = document.createElement('progress');
  bar.className = 'loading-progress';
  bar.setAttribute('aria-label', TEXTS.load_progress_label);
  bar.hidden = true;
  const amount = document.createElement('p');
  amount.className = 'loading-amount';
  amount.hidden = true;
  loadingText.insertAdjacentElement('afterend', bar);
  bar.insertAdjacentElement('afterend', amount);

  function stopTimers() {
    if (slowTimer) clearTimer(slowTimer);
    if (stallTimer) clearTimer(stallTimer);
    slowTimer = 0;
    stallTimer = 0;
  }

  function showFailure() {
    if (started() || failed) return;
    failed = true;
    stopTimers();
    if (abort) abort.abort();
    settleGameLoad();
    loading.hidden = false;
    loading.classList.add('failed');
    loadingText.textContent = TEXTS.load_failed;
    loadingHint.textContent = TEXTS.load_failed_hint;
    loadingHint.hidden = false;
    bar.hidden = true;
    retryButton.hidden = false;
    if (!retryButton.contains(document.activeElement)) retryButton.focus({ preventScroll: true });
  }

  // No byte for a while: the line is broken, not slow.
  function watchForStall() {
    if (stallTimer) clearTimer(stallTimer);
    stallTimer = setTimer(showFailure, stallMs);
  }

  function waiting() {
    failed = false;
    loading.hidden = false;
    loading.classList.remove('failed');
    loadingText.textContent = loadingWords;
    loadingHint.hidden = true;
    retryButton.hidden = true;
    if (slowTimer) clearTimer(slowTimer);
    slowTimer = setTimer(() => {
      if (started() || failed) return;
      loadingHint.textContent = TEXTS.load_slow;
      loadingHint.hidden = false;
    }, slowMs);
    watchForStall();
  }

  function showBytes(received, total) {
    if (failed) return;
    watchForStall();
    bar.hidden = false;
    amount.hidden = received === 0;
    if (total > 0) {
      bar.max = total;
      bar.value = Math.min(received, total);
      amount.textContent = TEXTS.load_received.replace('{percent}', String(Math.floor((100 * received) / total)))
        .replace('{total}', megabytes(total));
    } else {
      bar.removeAttribute('value');
      amount.textContent = TEXTS.load_received_so_far.replace('{done}', megabytes(received));
    }
  }

  // The game's first state: the wait is over.
  function done() {
    stopTimers();
    loading.hidden = true;
    settleGameLoad();
  }

  function fetchWasm() {
    abort = typeof AbortController === 'function' ? new AbortController() : null;
    const mine = abort;
    download.run(wasmUrl, { onBytes: showBytes, signal: mine ? mine.signal : undefined })
      .then((bytes) => {
        if (failed) return null;
        // The bytes are all here: compiling them is no download, however long it takes.
        stopTimers();
        return WebAssembly.instantiate(bytes, wasmImports).then((result) => {
          wasmReceive(result.instance, result.module);
        });
      })
      .catch(() => {
        if (abort === mine) showFailure();
      });
  }

  // The game's loader hands over the fetching and compiling of its .wasm.
  function instantiateWasm(imports, receive) {
    wasmImports = imports;
    wasmReceive = receive;
    fetchWasm();
    return {};
  }

  // The game's loader asks where each of its files is: the .wasm is remembered.
  function locateFile(path, prefix) {
    const url = (prefix || '') + path;
    if (/\.wasm$/.test(path)) wasmUrl = url;
    return url;
  }

  function retry() {
    if (!failed) return;
    if (!wasmImports || !wasmUrl) {
      // The game's code never came.
      window.location.reload();
      return;
    }
    waiting();
    fetchWasm();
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
    script.addEventListener('load', watchForStall);
    document.body.appendChild(script);
  }

  function start() {
    // A broken .wasm the game's loader reports as a promise nobody waits for;
    // before the game's first state nothing else runs that could.
    window.addEventListener('unhandledrejection', () => {
      if (!started()) showFailure();
    });
    retryButton.addEventListener('click', retry);
    waiting();
    // boramsol.js missing or broken.
    window.addEventListener('error', (event) => {
      if (event.target && event.target.tagName === 'SCRIPT') showFailure();
    }, true);
    afterFirstPaint(loadGame);
  }

  return { start, done, showFailure, instantiateWasm, locateFile };
}
