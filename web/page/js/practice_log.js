// SPDX-License-Identifier: Apache-2.0
// The practice log on the menu: its CSV file as a download, read from the game's
// file system (Module.FS) with the game's file name and bytes; the note while the
// browser does not keep it; and its view (log_view.js), which also sends the
// report page.
import { TEXTS } from '../texts.js';
import { createLogView } from './log_view.js';
import { page } from './elements.js';
import { downloadFile } from './download.js';

// game() the game's object; current() the state shown; focusCanvas() gives the
// keys back to the game; modalOpen() a dialog shows.
export function createPracticeLog({ game, current, focusCanvas, modalOpen }) {
  const menu = page.menu;
  const logDownload = page.logDownload;
  const logStatus = page.logStatus;
  const logOpen = page.logOpen;
  const logNote = page.logNote;
  const logBack = page.logBack;

  // The log file's path in the game's file system; '' before the game runs.
  function practiceLogPath() {
    try {
      const m = game();
      if (typeof m._boramsol_practice_log_file !== 'function') return '';
      return m.UTF8ToString(m._boramsol_practice_log_file());
    } catch (e) {
      return '';
    }
  }

  // The file's bytes as the game wrote them; null when there is none (or it is empty).
  function practiceLogBytes(path) {
    try {
      const bytes = game().FS.readFile(path);
      return bytes && bytes.length ? bytes : null;
    } catch (e) {
      return null;
    }
  }

  // Whether the browser keeps the log, beside its buttons: said while it is not
  // (the game gives the text; '' while all is well).
  function showStatus() {
    let said = '';
    try {
      const m = game();
      if (typeof m._boramsol_practice_log_status === 'function') said = m.UTF8ToString(m._boramsol_practice_log_status());
    } catch (e) {
      said = '';
    }
    if (logStatus.textContent !== said) logStatus.textContent = said;
    logStatus.hidden = !said;
  }

  function statusTold() {
    try {
      const m = game();
      if (!logStatus.hidden && typeof m._boramsol_practice_log_status_told === 'function') m._boramsol_practice_log_status_told();
    } catch (e) {
      // Said again next time.
    }
  }

  function say(message) {
    // The same message again must still be announced.
    logNote.textContent = '';
    window.setTimeout(() => { logNote.textContent = message; }, 30);
  }

  // ---- The keys after a download.
  // A download can take the keyboard away from the page (Firefox opens its downloads
  // panel over it), and the focus that comes back would sit on the download button,
  // where Space downloads again. Right after the download starts, and when the page
  // has its focus back, the keys go to the game again, as after any page action.
  let downloadStarted = false;

  function keysToGame() {
    const state = current();
    if (view.isOpen() || modalOpen() || !state || !state.menuVisible) return;
    focusCanvas();
  }

  function keysBackAfterDownload() {
    downloadStarted = true;
    window.setTimeout(keysToGame, 0);
  }

  function download() {
    const path = practiceLogPath();
    if (!path) {
      say(TEXTS.log_unavailable);
      return;
    }
    const bytes = practiceLogBytes(path);
    if (!bytes) {
      say(TEXTS.no_log_yet);
      return;
    }
    downloadFile(bytes, path.slice(path.lastIndexOf('/') + 1), 'text/csv');
    say(TEXTS.log_saved);
    keysBackAfterDownload();
  }

  // The view itself (the log read in steps, its list in pages, "보내기").
  const view = createLogView({
    game,
    logPath: practiceLogPath,
    say,
    noLogYet: TEXTS.no_log_yet,
    unavailable: TEXTS.log_unavailable,
    shown() {
      logNote.textContent = '';
      menu.hidden = true;
    },
    hidden() {
      const state = current();
      if (state && state.menuVisible) {
        menu.hidden = false;
        logOpen.focus({ preventScroll: true });
      }
    },
  });

  function listen() {
    window.addEventListener('boramsol-log-status', showStatus);
    logDownload.addEventListener('click', download);
    logOpen.addEventListener('click', () => view.open());
    logBack.addEventListener('click', () => view.close());
    window.addEventListener('focus', () => {
      if (!downloadStarted) return;
      downloadStarted = false;
      keysToGame();
    });
  }

  return {
    listen,
    download,
    showStatus,
    statusTold,
    clearNote() { logNote.textContent = ''; },
    view: { isOpen: view.isOpen, close: view.close, screen: view.screen },
  };
}
