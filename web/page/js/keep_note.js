// SPDX-License-Identifier: Apache-2.0
// Storage the browser may delete. Where it grants that without asking the player,
// the browser is asked to keep the record for good; on Safari on an iPhone or an
// iPad, which deletes a site's storage after some days without a visit unless the
// game was started from the Home Screen, the menu says so once, with the download
// beside it.
import { TEXTS } from '../texts.js';
import { page } from './elements.js';

const KEEP_NOTE_SEEN = 'boramsol-keep-note-seen';

// Firefox would ask in a bar of its own, so there only a permission already given
// counts; Chromium and WebKit decide by themselves, never asking.
export function keepStorageForGood() {
  const storage = navigator.storage;
  if (!storage || typeof storage.persist !== 'function' || typeof storage.persisted !== 'function') return;
  const asksThePlayer = /\bFirefox\//.test(navigator.userAgent || '');
  const granted = () => {
    if (!navigator.permissions || typeof navigator.permissions.query !== 'function') return Promise.resolve(!asksThePlayer);
    return navigator.permissions.query({ name: 'persistent-storage' }).then(
      (status) => status.state === 'granted' || (status.state === 'prompt' && !asksThePlayer),
      () => !asksThePlayer);
  };
  storage.persisted().then((already) => {
    if (already) return null;
    return granted().then((ok) => (ok ? storage.persist() : null));
  }).catch(() => {
    // The record is kept as the browser keeps it.
  });
}

// An iPad may call itself a Mac with a touch screen.
function recordMayBeDeleted() {
  const ua = navigator.userAgent || '';
  const apple = /iPhone|iPad|iPod/.test(ua) || (navigator.platform === 'MacIntel' && navigator.maxTouchPoints > 1);
  if (!apple || !/AppleWebKit\//.test(ua)) return false;
  const fromHomeScreen = navigator.standalone === true ||
    (typeof window.matchMedia === 'function' &&
     (window.matchMedia('(display-mode: standalone)').matches ||
      window.matchMedia('(display-mode: fullscreen)').matches));
  return !fromHomeScreen;
}

// Said once: the note stays on the menu until the player has read it.
// download() saves the log's file as the menu's button does.
export function showKeepNote({ download }) {
  const note = page.keepNote;
  if (!note || !recordMayBeDeleted()) return;
  try {
    if (window.localStorage.getItem(KEEP_NOTE_SEEN)) return;
  } catch (e) {
    // Without localStorage the note shows on every visit.
  }
  page.keepNoteTitle.textContent = TEXTS.keep_note_title;
  page.keepNoteText.textContent = TEXTS.keep_note_text;
  page.keepNoteHow.textContent = TEXTS.keep_note_how;
  page.keepNoteDownload.textContent = page.logDownload.textContent;
  page.keepNoteClose.textContent = TEXTS.keep_note_close;
  page.keepNoteDownload.addEventListener('click', download);
  page.keepNoteClose.addEventListener('click', () => {
    try {
      window.localStorage.setItem(KEEP_NOTE_SEEN, '1');
    } catch (e) {
      // Shown again next time.
    }
    note.hidden = true;
    page.startButton.focus({ preventScroll: true });
  });
  note.hidden = false;
}
