// SPDX-License-Identifier: Apache-2.0
// A new build of the game that the browser has kept beside the one this page came
// with (its service worker installed and waiting) is taken into use as soon as no
// page of the site needs the old one: every page says in localStorage while it is
// loading or in a game ("boramsol-needs-build:PAGE" = the time, said again while
// it lasts, gone once the menu shows and when the page goes), and a page on the
// menu that finds no other page saying so asks the waiting worker to take over
// (web/offline/service_worker.js). A page the old build served then says so on its
// menu, with a button that opens the new build: never during a game, when the
// menu is hidden; the practice log's rows are in the storage or its copies, so a
// reload loses none and counts none twice.
import { TEXTS } from '../texts.js';
import { page as elements } from './elements.js';

const NEEDS = 'boramsol-needs-build:';
const SAY_EVERY_MS = 15000;
// A page that has not said it for this long is gone (a hidden page's timers run
// about once a minute).
const GONE_AFTER_MS = 3 * 60000;
const TAKE_OVER = 'boramsol-take-over';

function local() {
  try {
    return window.localStorage || null;
  } catch (e) {
    return null;
  }
}

// Whether any page of the site says it needs the build it runs, by the entries of
// localStorage ([key, value]); those gone by age are given in `stale`.
export function anyPageNeedsItsBuild(entries, now, stale = []) {
  let needed = false;
  for (const [key, value] of entries) {
    if (typeof key !== 'string' || !key.startsWith(NEEDS)) continue;
    const at = /^[0-9]{1,16}$/.test(value || '') ? Number(value) : NaN;
    if (Number.isFinite(at) && now - at < GONE_AFTER_MS && at - now < GONE_AFTER_MS) needed = true;
    else stale.push(key);
  }
  return needed;
}

function entriesOf(ls) {
  const entries = [];
  try {
    for (let i = 0; i < ls.length; i++) {
      const key = ls.key(i);
      if (key && key.startsWith(NEEDS)) entries.push([key, ls.getItem(key)]);
    }
  } catch (e) {
    return null;
  }
  return entries;
}

// life: the page's life (page_life.js); layout: where the note goes (layout.js).
export function startUpdateNote({ life, layout, now = () => Date.now() }) {
  const workers = navigator.serviceWorker;
  const menu = elements.menu;
  if (!workers || !menu || !elements.logStatus) return;
  const page = Math.random().toString(36).slice(2) + now().toString(36);
  let servedBefore = !!workers.controller;
  let note = null;

  const onMenu = () => !menu.hidden;
  const say = () => {
    const ls = local();
    if (!ls) return;
    try {
      if (onMenu()) ls.removeItem(NEEDS + page);
      else ls.setItem(NEEDS + page, String(now()));
    } catch (e) {
      // Not said: the other pages cannot know, and a new build waits for the browser's rule.
    }
  };
  const takeOverIfFree = () => {
    say();
    if (!onMenu()) return;
    const ls = local();
    const entries = ls ? entriesOf(ls) : null;
    if (!entries) return;  // the other pages cannot be asked: the browser's own rule holds
    const stale = [];
    if (anyPageNeedsItsBuild(entries, now(), stale)) return;
    stale.forEach((key) => { try { ls.removeItem(key); } catch (e) { /* left */ } });
    workers.getRegistration().then((registration) => {
      if (registration && registration.waiting) registration.waiting.postMessage(TAKE_OVER);
    }).catch(() => {});
  };
  const showNote = () => {
    if (note) return;
    note = document.createElement('section');
    note.id = 'update-note';
    note.className = 'update-note';
    const words = document.createElement('p');
    words.className = 'menu-log-note menu-log-status';
    words.setAttribute('role', 'status');
    words.textContent = TEXTS.update_note;
    const button = document.createElement('button');
    button.id = 'update-reload';
    button.type = 'button';
    button.className = 'button button-secondary button-log';
    button.textContent = TEXTS.update_reload;
    button.addEventListener('click', () => {
      if (onMenu()) window.location.reload();
    });
    note.append(words, button);
    layout.placeMenuNote(note);
  };

  new MutationObserver(takeOverIfFree).observe(menu, { attributes: true, attributeFilter: ['hidden'] });
  setInterval(takeOverIfFree, SAY_EVERY_MS);
  window.addEventListener('storage', (event) => {
    if (event.key === null || (event.key.startsWith(NEEDS) && event.newValue === null)) takeOverIfFree();
  });
  life.onLeave(() => {
    const ls = local();
    try { if (ls) ls.removeItem(NEEDS + page); } catch (e) { /* gone by age */ }
  });
  life.onRestored(takeOverIfFree);
  // A page that was served already, when another build takes over: the old build's page.
  workers.addEventListener('controllerchange', () => {
    if (servedBefore) showNote();
    servedBefore = true;
  });
  // A build installed while the page is open, or waiting already when it opened.
  const watch = (registration) => {
    const installed = (worker) => {
      if (!worker) return;
      worker.addEventListener('statechange', () => { if (worker.state === 'installed') takeOverIfFree(); });
    };
    installed(registration.installing);
    registration.addEventListener('updatefound', () => installed(registration.installing));
    takeOverIfFree();
  };
  workers.ready.then(watch).catch(() => {});
  say();
}
